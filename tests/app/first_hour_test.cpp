/*
 * Walks the real program through a new shop's first hour against a fake online store:
 * registration, set-up, the first users, a wrong access token and its repair, and then the screens
 * at several sizes. Each test starts its own program in a temporary folder and goes through set-up
 * by typing and clicking, as an owner would. The helpers steer the router and wait, since pages,
 * downloads and checks finish over later turns of the event loop. The screen tests then visit page
 * after page and measure what is cut off or cannot be drawn.
 */
#include "app/first_start_options.h"
#include "app/main_window.h"
#include "app/ravelin_app.h"
#include "app/startup.h"
#include "fakes/fake_shopify_store.h"
#include "models/accounts/app_role.h"
#include "platform/memory_secure_store.h"
#include "providers/accounts/staff_providers.h"
#include "providers/area_registry.h"
#include "providers/shell/tab_manager_provider.h"
#include "providers/online_store/catalogue_download_status.h"
#include "screens/auth/admin_override_dialog.h"
#include "screens/auth/user_management_screen.h"
#include "screens/auth/walk_steps.h"
#include "screens/online_store/catalogue_notice.h"
#include "screens/pos/product_browser.h"
#include "screens/dashboard/dashboard_screen.h"
#include "screens/settings/settings_screen.h"
#include "screens/settings/shopify_connection_section.h"
#include "screens/shell/content_area.h"
#include "screens/shell/full_sidebar.h"
#include "screens/shell/navigation_tree.h"
#include "screens/shell/nav_tile.h"
#include "screens/shell/shell_screen.h"
#include "state/provider_container.h"
#include "support/clipped_texts.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::processUntil;

namespace {

// The owner registers with this password and gives it again for the admin override, so both places
// have to use the same one.
const QString kPassword = QStringLiteral("first-hour-password-9017");
const QString kPin = QStringLiteral("528146");

// A new shop's first hour, on the real program with a profile of its own: its
// deployment names the online store's stand-in.
class FirstHour : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(home.filePath("support")));
        app::StartupOptions options = test::firstStartOptions(home, shop.baseUrl().toString());
        // Kept in memory, so the test's tokens do not go into the machine's own key store. It has
        // to be set before Startup is made from the options.
        options.secureStore = std::make_shared<platform::MemorySecureStore>();
        startup = std::make_unique<app::Startup>(options);
        test::await(startup->run());
    }

    // The root and the container are reached through the start-up object, so these two may be used
    // only once run() in SetUp has finished.
    app::RavelinApp& root() { return *startup->root(); }
    state::ProviderContainer& container() { return *startup->container(); }
    bool reaches(const QString& location) { return test::reaches(root(), location); }

    // Registration and the organisation's form, with the token given, sent.
    void fillSetUp(const QString& token)
    {
        // An ASSERT that fails in a helper leaves that helper alone. This wrapper passes the stop
        // on to the caller, here and wherever a helper with asserts is used.
        ASSERT_NO_FATAL_FAILURE(test::registerThroughScreens(root(), "owner@kestrel.example", kPassword));
        QWidget* setup = root().currentPage();
        test::type(test::field(setup, "Business name"), "Kestrel Spirits");
        test::type(test::field(setup, "Shopify store URL"), shop.domain());
        test::type(test::field(setup, "Shopify Admin API access token"), token);
        // Only sends the form. What follows depends on the token, so the caller waits: setUpShop
        // for the Dashboard, the tests of a wrong token for refusedToken().
        test::button(setup, "Create Organisation")->click();
    }
    void setUpShop(const QString& token)
    {
        ASSERT_NO_FATAL_FAILURE(fillSetUp(token));
        ASSERT_TRUE(reaches("/"));
    }
    // The set-up page's token field once its try of the token has failed.
    ui::FormField* refusedToken()
    {
        ui::FormField* token = test::field(root().currentPage(), "Shopify Admin API access token");
        // The token is tried against the store, so the error comes late. The field is returned
        // even when the wait fails, and the caller checks its words.
        EXPECT_TRUE(processUntil([&] { return !token->error().isEmpty(); }, 30'000));
        return token;
    }

    template <typename T>
    T* inShell(const QString& location)
    {
        // Goes to the location and waits for the first widget of the type anywhere in the shell.
        // The shell is tested first, as it can still be null just after set-up. Being visible is
        // no part of the wait: a test that needs the page on show uses pageAt or looks for itself.
        root().router().go(location);
        T* found = nullptr;
        EXPECT_TRUE(processUntil([&] { return root().shell() && (found = root().shell()->findChild<T*>()) != nullptr; }));
        return found;
    }

    // The page of the path's tab once the router is there and it is shown, or null.
    QWidget* pageAt(const QString& path)
    {
        root().router().go(path);
        QWidget* page = nullptr;
        // The active tab is read anew at each turn, because going to a path can change it. Until
        // the router has arrived the page stays null, so the screen of the tab left behind is not
        // taken for the new one.
        EXPECT_TRUE(processUntil([&] {
            const QString tab = container().read(tabManagerProvider).activeTabId;
            page = root().router().location() == path ? root().shell()->contentArea()->screen(tab) : nullptr;
            return page && page->isVisible();
        }));
        return page && page->isVisible() ? page : nullptr;
    }

    void overrideWithPassword()
    {
        ASSERT_TRUE(reaches("/user-select"));
        root().currentPage()->findChild<QAbstractButton*>("adminOverrideButton")->click();
        auto* dialog = test::openDialog<auth::AdminOverrideDialog>();
        ASSERT_NE(dialog, nullptr);
        test::type(dialog->passwordField(), kPassword);
        dialog->confirm();
        // Checking the password takes its time, hence the limit of its own. Both waits are needed:
        // first a user has to be chosen, then the router has to leave the selection page, before a
        // test looks at the session or goes elsewhere.
        ASSERT_TRUE(processUntil([&] { return container().read(currentAppUserProvider).has_value(); }, test::kPinCheckMs));
        ASSERT_TRUE(processUntil([&] { return root().router().location() != "/user-select"; }));
    }

    QSet<QString> permissions() { return container().read(currentPermissionsProvider); }
    // Every page of the side navigation, in its order.
    QStringList navPaths()
    {
        QStringList paths;
        // An entry is either a link or a group of links. A group adds its children and nothing for
        // itself: a link /a followed by a group of /b and /c gives /a, /b, /c.
        for (const shell::NavEntry& entry : shell::navTree(container().read(areaRegistryProvider)->routes())) {
            if (const auto* link = std::get_if<shell::NavLink>(&entry))
                paths.append(link->path);
            else
                for (const shell::NavLink& child : std::get<shell::NavGroup>(entry).children)
                    paths.append(child.path);
        }
        return paths;
    }

    // The program is declared last so that it is destroyed first, while its folder and the store
    // it talks to still exist.
    QTemporaryDir home;
    fakes::FakeShopifyStore shop;
    std::unique_ptr<app::Startup> startup;
};

TEST_F(FirstHour, TheFirstUserIsAnAdminAndTheOverrideGivesAnAdminSession)
{
    ASSERT_NO_FATAL_FAILURE(setUpShop(shop.accessToken()));
    auto* users = inShell<auth::UserManagementScreen>("/admin/users");
    ASSERT_NE(users, nullptr);
    // The six roles have to be loaded before the sheet opens. Otherwise a picker with one entry
    // could just mean that the others had not come yet.
    ASSERT_TRUE(processUntil([&] { return container().read(appRolesProvider).valueOr({}).size() == 6; }));
    users->findChild<QAbstractButton*>("addUserButton")->click();
    auto* sheet = test::openDialog<auth::UserEditSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->roleBox()->count(), 1) << "the first user's picker offers Admin alone";
    EXPECT_EQ(sheet->roleBox()->currentText(), "Admin");
    EXPECT_EQ(sheet->roleNote()->text(), auth::UserEditSheet::kAdminFirstNote);
    test::type(sheet->nameField(), "Ann Lee");
    test::type(sheet->pinField(), kPin);
    test::type(sheet->confirmField(), kPin);
    test::button(sheet, "Add user")->click();

    ASSERT_NO_FATAL_FAILURE(overrideWithPassword());
    EXPECT_EQ(container().read(currentAppUserProvider)->name, "Ann Lee");
    EXPECT_FALSE(container().read(adminOverrideActiveProvider)) << "an Admin user is chosen: no grant is needed";
    for (const char* key : {"settings", "userManagement"})
        EXPECT_TRUE(permissions().contains(key)) << key;

    // The Admin may now add users of any role.
    users = inShell<auth::UserManagementScreen>("/admin/users");
    ASSERT_NE(users, nullptr);
    users->findChild<QAbstractButton*>("addUserButton")->click();
    // The sheet may be deleted once it closes; a QPointer then turns null instead of pointing at
    // freed memory.
    QPointer<auth::UserEditSheet> next = test::openDialog<auth::UserEditSheet>();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->roleBox()->count(), 6);
    next->reject();
}

TEST_F(FirstHour, AStoreWhoseOnlyUserIsAShopAssistantIsGrantedAdminUntilItHasAnAdmin)
{
    ASSERT_NO_FATAL_FAILURE(setUpShop(shop.accessToken()));
    ASSERT_TRUE(processUntil([&] { return container().read(appRolesProvider).valueOr({}).size() == 6; }));
    // As an older version let the first user be made.
    test::await(container().notifier(appUsersProvider).save(AppUser{.id = "sam", .name = "Sam",
        .pinHash = AppUser::hashPin(kPin), .roleId = AppRole::systemRoleId("Shop Assistant"),
        .lastUpdated = QDateTime::currentDateTime()}));

    ASSERT_NO_FATAL_FAILURE(overrideWithPassword());
    EXPECT_EQ(container().read(currentAppUserProvider)->id, "sam");
    // Sam is the only user, so the override chooses him, and his role lacks what an owner needs to
    // add staff. The grant lends the session those permissions without changing his role.
    EXPECT_TRUE(container().read(adminOverrideActiveProvider));
    for (const char* key : {"settings", "userManagement"})
        EXPECT_TRUE(permissions().contains(key)) << key;
    auto* sidebar = root().shell()->sidebar();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->findChild<QLabel*>("userRole")->text(), shell::FullSidebar::kOverrideRole);

    auto* users = inShell<auth::UserManagementScreen>("/admin/users");
    ASSERT_NE(users, nullptr);
    users->findChild<QAbstractButton*>("addUserButton")->click();
    ASSERT_NO_FATAL_FAILURE(test::addUserOnSheet("Ann Lee", "Admin", kPin));
    // Nobody signs out here: the grant has to end by itself once the new Admin is saved. That Sam
    // still has "pos" but no longer "settings" shows the same session going on with his own role.
    ASSERT_TRUE(processUntil([&] { return !container().read(adminOverrideActiveProvider); }));
    EXPECT_FALSE(permissions().contains("settings")) << "Sam's own role again";
    EXPECT_TRUE(permissions().contains("pos"));
}

TEST_F(FirstHour, AWrongTokenIsCaughtAtSetUpAndTheRightOneGoesThrough)
{
    ASSERT_NO_FATAL_FAILURE(fillSetUp(QStringLiteral("shpat_mistyped_token")));
    ui::FormField* token = refusedToken();
    EXPECT_TRUE(token->error().startsWith("The token was not accepted: ")) << token->error().toStdString();
    QWidget* setup = root().currentPage();
    ASSERT_NE(test::button(setup, "Create anyway"), nullptr);
    EXPECT_TRUE(test::button(setup, "Create anyway")->isVisible());
    EXPECT_EQ(root().router().location(), "/setup") << "nothing created";

    // Emptied first, so that the field holds the right token alone and not the two run together.
    token->edit()->clear();
    test::type(token, shop.accessToken());
    EXPECT_FALSE(test::button(setup, "Create anyway")->isVisible()) << "another token is tried afresh";
    test::button(setup, "Create Organisation")->click();
    ASSERT_TRUE(reaches("/"));
}

TEST_F(FirstHour, CreatedAnywayTheDashboardAndTheTillSayWhyAndLeadToTheConnection)
{
    // Two products, so that success further down can be counted: two rows after the first good
    // download, and three once another product has been added and synced.
    shop.addProduct("Kestrel Gin");
    shop.addProduct("Harrier Rum");
    ASSERT_NO_FATAL_FAILURE(fillSetUp(QStringLiteral("shpat_mistyped_token")));
    // Waits for the refusal, since "Create anyway" is offered only after the token has been tried.
    // The field it returns is not needed here.
    refusedToken();
    test::button(root().currentPage(), "Create anyway")->click();
    ASSERT_TRUE(reaches("/"));

    // Saving the connection in setup downloads at once; its failure is on the Dashboard.
    auto* dashboard = inShell<sales::DashboardScreen>("/");
    ASSERT_NE(dashboard, nullptr);
    online_store::CatalogueNotice* line = dashboard->catalogueNotice();
    // isVisibleTo asks whether the notice would be seen if the Dashboard were, so the answer does
    // not depend on which page is in front. The action button is waited for as well, as it belongs
    // to the failed state checked next.
    ASSERT_TRUE(processUntil([&] { return line->isVisibleTo(dashboard) && line->action()->isVisibleTo(dashboard); }, 30'000));
    EXPECT_TRUE(line->text()->text().startsWith(CatalogueDownloadStatus::kFailedPrefix)) << line->text()->text().toStdString();
    ASSERT_TRUE(line->connectionButton()->isVisibleTo(dashboard));
    EXPECT_EQ(line->connectionButton()->text(), "Settings ▸ Connection");
    // The way to where the token is set, on whichever tab Settings was left.
    auto* settingsScreen = inShell<settings::SettingsScreen>("/settings");
    ASSERT_NE(settingsScreen, nullptr);
    // Settings is left on another tab on purpose, so that finding tab 0 afterwards is the doing of
    // the notice's button.
    settingsScreen->tabs()->setCurrentIndex(2);
    inShell<sales::DashboardScreen>("/");
    line->connectionButton()->click();
    ASSERT_TRUE(processUntil([&] { return root().router().location() == "/settings"; }));
    EXPECT_EQ(settingsScreen->tabs()->currentIndex(), 0);

    // The till says the same.
    auto* browser = inShell<pos::ProductBrowser>("/pos");
    ASSERT_NE(browser, nullptr);
    online_store::CatalogueNotice* notice = browser->catalogueNotice();
    ASSERT_TRUE(processUntil([&] { return notice->isVisibleTo(browser) && notice->action()->isVisibleTo(browser); }, 30'000));
    EXPECT_TRUE(notice->text()->text().startsWith(CatalogueDownloadStatus::kFailedPrefix))
        << notice->text()->text().toStdString();
    EXPECT_EQ(notice->action()->text(), "Retry");
    EXPECT_TRUE(notice->connectionButton()->isVisibleTo(browser));
    EXPECT_TRUE(browser->rows().isEmpty());
    // Retry asks the store again (refused again: nothing has changed).
    const qsizetype asked = shop.received().size();
    notice->action()->click();
    ASSERT_TRUE(processUntil([&] { return shop.received().size() > asked && notice->action()->isVisibleTo(browser); }, 30'000));
    EXPECT_TRUE(notice->text()->text().startsWith(CatalogueDownloadStatus::kFailedPrefix));

    // The right token, saved: the catalogue comes with nothing else done.
    auto* connection = inShell<settings::ShopifyConnectionSection>("/settings");
    ASSERT_NE(connection, nullptr);
    connection->findChild<QPushButton*>("enterTokenManually")->click();
    connection->accessToken()->edit()->clear();
    test::type(connection->accessToken(), shop.accessToken());
    connection->findChild<QPushButton*>("saveConnection")->click();
    browser = inShell<pos::ProductBrowser>("/pos");
    // No Retry is pressed after saving: the two rows have to come from the save alone. The notices
    // on both pages have to be gone as well.
    ASSERT_TRUE(processUntil([&] { return browser->rows().size() == 2; }, 30'000));
    EXPECT_FALSE(browser->catalogueNotice()->isVisibleTo(browser));
    dashboard = inShell<sales::DashboardScreen>("/");
    EXPECT_FALSE(dashboard->catalogueNotice()->isVisibleTo(dashboard));

    // The store gains a product: "Sync all data" brings it and says what it did.
    shop.addProduct("Merlin Whisky");
    shell::FullSidebar* sidebar = root().shell()->sidebar();
    ASSERT_NE(sidebar, nullptr);
    // The signal is sent directly, so the tile need not be in sight in the sidebar.
    emit sidebar->tile("Sync all data")->clicked();
    // Relies on the sync having begun by the time the signal returns, as the wait would otherwise
    // pass at once. The message is read only when the sync is over.
    ASSERT_TRUE(processUntil([&] { return !sidebar->isSyncing(); }, 30'000));
    const QStringList messages = test::transientMessages(root().shell());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("Synced: 3 products, ")) << messages.last().toStdString();
    browser = inShell<pos::ProductBrowser>("/pos");
    EXPECT_TRUE(processUntil([&] { return browser->rows().size() == 3; }));
}

// Whole on the screen and not cut by anything around it.
bool shownWhole(QWidget* widget, const QRect& screen)
{
    // The first test compares places on the screen: a button 40 high whose top is at 690 ends at
    // 730 and fails on a screen 720 high. The second catches what a parent or a scroll area cuts
    // off, since the visible region is then smaller than the widget. A null widget counts as not
    // shown, so a search that found nothing can be passed in.
    return widget && widget->isVisible() && screen.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()))
        && widget->visibleRegion() == QRegion(widget->rect());
}

// The screens of a new owner's first hour at a till's 1280×800 and a desktop's
// 1920×1080: every label and button shows its text whole, and an "&" as "&". A screen
// that fails leaves its picture in the folder the test runs in.
TEST_F(FirstHour, TheFirstHoursScreensShowTheirTextsWhole)
{
    shop.addProduct("Kestrel Dry Gin", {"25.00", "12.50"});
    ASSERT_NO_FATAL_FAILURE(setUpShop(shop.accessToken()));
    QWidget* window = startup->window();
    const QStringList paths{"/", "/pos", "/bar-tabs", "/customers", "/pricing", "/suppliers/new", "/settings",
        "/admin/users", "/stock-take", "/restock"};
    for (const QSize screen : {QSize(1280, 800), QSize(1920, 1080)}) {
        // Put back to its normal state first, as a maximised window does not keep to a geometry
        // set on it.
        window->showNormal();
        window->setGeometry(QRect(QPoint(0, 0), screen));
        for (const QString& path : paths) {
            const QString where = QStringLiteral("%1 at %2x%3").arg(path).arg(screen.width()).arg(screen.height());
            SCOPED_TRACE(where.toStdString());
            ASSERT_NE(pageAt(path), nullptr);
            // Settled: what loads for the page has come, and it is laid out again (on a
            // loaded machine a layout may take some turns more).
            test::processFor(300);
            QStringList clipped;
            // The result of the wait is not used: clipped keeps what the last look found, and the
            // check comes after the picture is saved. A failure on /pos at 1280×800 is written to
            // clipped_pos_at_1280x800.png.
            test::processUntil([&] { return (clipped = test::clippedTexts(window)).isEmpty(); }, 10'000);
            const QImage picture = window->grab().toImage();
            if (!clipped.isEmpty())
                picture.save("clipped" + QString(where).replace(u'/', u'_').replace(u' ', u'_') + ".png");
            EXPECT_EQ(clipped, QStringList());
        }
    }
    // The user sheet and the set-up's own page are dialogs and pages of their own.
    window->setGeometry(QRect(QPoint(0, 0), QSize(1280, 800)));
    auto* users = inShell<auth::UserManagementScreen>("/admin/users");
    ASSERT_NE(users, nullptr);
    users->findChild<QAbstractButton*>("addUserButton")->click();
    auto* sheet = test::openDialog<auth::UserEditSheet>();
    ASSERT_NE(sheet, nullptr);
    test::processFor(100);
    EXPECT_EQ(test::clippedTexts(sheet), QStringList());
    sheet->reject();
}

TEST_F(FirstHour, EveryPagesBottomBarIsReachableOnSmallScreensUnderATitleBar)
{
    ASSERT_NO_FATAL_FAILURE(setUpShop(shop.accessToken()));
    QWidget* window = startup->window();
    constexpr int kTitleBar = 30;
    for (const QSize screen : {QSize(1024, 720), QSize(1280, 800)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height()).toStdString());
        // Maximised by a window manager whose title bar is above the window.
        window->showNormal();
        // The window starts below the title bar and is shorter by its height, so its bottom edge
        // meets the screen's: 30 + 690 = 720 on the smaller screen.
        window->setGeometry(0, kTitleBar, screen.width(), screen.height() - kTitleBar);
        const QRect whole(QPoint(0, 0), screen);
        auto* till = inShell<pos::ProductBrowser>("/pos");
        ASSERT_NE(till, nullptr);
        QWidget* checkout = nullptr;
        // The button is searched for at each turn because it may not exist yet. It is kept outside
        // the wait so that a failure can print where its bottom edge lies, or -1 when there was no
        // button.
        ASSERT_TRUE(processUntil([&] {
            checkout = root().shell()->findChild<QWidget*>("checkoutButton");
            return shownWhole(checkout, whole);
        })) << (checkout ? checkout->mapToGlobal(QPoint()).y() + checkout->height() : -1);
        auto* users = inShell<auth::UserManagementScreen>("/admin/users");
        ASSERT_NE(users, nullptr);
        EXPECT_TRUE(processUntil([&] { return shownWhole(users->findChild<QWidget*>("addUserButton"), whole); }));
        shell::FullSidebar* sidebar = root().shell()->sidebar();
        ASSERT_NE(sidebar, nullptr);
        EXPECT_TRUE(processUntil([&] { return shownWhole(sidebar->tile("Customise layout"), whole); }));
    }
}

TEST_F(FirstHour, EveryPageFitsItsAreaOnASmallScreenUnderATitleBar)
{
    ASSERT_NO_FATAL_FAILURE(setUpShop(shop.accessToken()));
    QWidget* window = startup->window();
    // A screen of 1024×720 less a title bar of 30, as in the test above.
    const QRect room(0, 30, 1024, 690);
    window->showNormal();
    window->setGeometry(room);
    const QStringList paths = navPaths();
    // Guards the loop below: with an empty or shortened list of pages it would pass without having
    // looked at much.
    ASSERT_GT(paths.size(), 40);
    // A page given less room than its layout needs is cut off at its bottom or side:
    // what lies there cannot be reached.
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QWidget* page = pageAt(path);
        ASSERT_NE(page, nullptr);
        // Once laid out in its area: on a loaded machine that may take some turns.
        QSize least;
        // Each call measures again and leaves the result in least, so the message on failure shows
        // the latest need. A plain widget without a layout reports -1×-1 and so fits.
        const auto fits = [&] {
            least = page->minimumSizeHint();
            return least.width() <= page->width() && least.height() <= page->height();
        };
        test::processUntil(fits, 10'000);
        EXPECT_TRUE(fits())
            << "needs " << least.width() << "x" << least.height() << ", given " << page->width() << "x" << page->height();
    }
    // Qt enlarges a window whose layout needs more than it has, and a page too big for the screen
    // would then appear to fit. The unchanged size rules that out.
    EXPECT_EQ(window->size(), room.size()) << "nor made the window larger";
}

// A character drawn only by an emoji font, or the one Qt draws for what it cannot read.
bool undrawable(const QString& text)
{
    // Goes by whole characters and not by UTF-16 units, where a character above 0xFFFF is split in
    // two. U+1F600 is stored as D83D DE00 but arrives here as 0x1F600, which is over the first
    // limit; a pound sign, 0xA3, meets none of the conditions.
    for (const char32_t code : text.toUcs4()) {
        if (code >= 0x1F000 || code == 0xFFFD || code == 0xFE0F || code == 0x23F3 || code == 0x231B || code == 0x2795
            || code == 0x274C || code == 0x2705 || (code >= 0x2460 && code <= 0x24FF))
            return true;
    }
    return false;
}

// Every screen of the side navigation at a till's 1280×800: each label and button shows
// its text whole and draws every character of it, and no button shows an "&" as a
// shortcut's underline (clippedTexts). A screen that fails leaves its picture behind.
TEST_F(FirstHour, EveryScreenShowsItsTextsWholeAndDrawable)
{
    shop.addProduct("Kestrel Dry Gin", {"25.00", "12.50"});
    ASSERT_NO_FATAL_FAILURE(setUpShop(shop.accessToken()));
    QWidget* window = startup->window();
    window->showNormal();
    window->setGeometry(QRect(QPoint(0, 0), QSize(1280, 800)));
    const QStringList paths = navPaths();
    ASSERT_GT(paths.size(), 40);
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_NE(pageAt(path), nullptr);
        // The wait below ends at the first look that finds nothing, so a page still empty while it
        // loads would pass. These 200 ms give its content time to come.
        test::processFor(200);
        QStringList found;
        // Each look starts the list afresh, so a text that was cut only while the page was being
        // laid out is forgotten. Hidden labels and buttons are passed over, since the search
        // covers the whole window and not just the page on show.
        const auto look = [&] {
            found = test::clippedTexts(window);
            for (const QLabel* label : window->findChildren<QLabel*>())
                if (label->isVisible() && undrawable(label->text()))
                    found << QStringLiteral("label \"%1\" needs an emoji font").arg(label->text());
            for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
                if (button->isVisible() && undrawable(button->text()))
                    found << QStringLiteral("button \"%1\" needs an emoji font").arg(button->text());
            return found.isEmpty();
        };
        test::processUntil(look, 10'000);
        // Saved while the page is still in front, before the loop goes on to the next; /pos gives
        // walk_pos.png.
        if (!found.isEmpty())
            window->grab().toImage().save("walk" + QString(path).replace(u'/', u'_') + ".png");
        EXPECT_EQ(found, QStringList()) << found.join(QStringLiteral("\n")).toStdString();
    }
}

} // namespace
