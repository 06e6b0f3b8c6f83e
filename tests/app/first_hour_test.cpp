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
#include "screens/pos/catalogue_notice.h"
#include "screens/pos/product_browser.h"
#include "screens/settings/shopify_connection_section.h"
#include "screens/shell/content_area.h"
#include "screens/shell/full_sidebar.h"
#include "screens/shell/navigation_tree.h"
#include "screens/shell/nav_tile.h"
#include "screens/shell/shell_screen.h"
#include "state/provider_container.h"
#include "support/wait.h"
#include "widgets/busy_button.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::processUntil;

namespace {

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
        options.secureStore = std::make_shared<platform::MemorySecureStore>();
        startup = std::make_unique<app::Startup>(options);
        test::await(startup->run());
    }

    app::RavelinApp& root() { return *startup->root(); }
    state::ProviderContainer& container() { return *startup->container(); }
    bool reaches(const QString& location) { return test::reaches(root(), location); }

    // Registration and the organisation, with the token given.
    void setUpShop(const QString& token)
    {
        ASSERT_NO_FATAL_FAILURE(test::registerThroughScreens(root(), "owner@kestrel.example", kPassword));
        QWidget* setup = root().currentPage();
        test::type(test::field(setup, "Business name"), "Kestrel Spirits");
        test::type(test::field(setup, "Shopify store URL"), shop.domain());
        test::type(test::field(setup, "Shopify Admin API access token"), token);
        test::button(setup, "Create Organisation")->click();
        ASSERT_TRUE(reaches("/"));
    }

    template <typename T>
    T* inShell(const QString& location)
    {
        root().router().go(location);
        T* found = nullptr;
        EXPECT_TRUE(processUntil([&] { return root().shell() && (found = root().shell()->findChild<T*>()) != nullptr; }));
        return found;
    }

    void overrideWithPassword()
    {
        ASSERT_TRUE(reaches("/user-select"));
        root().currentPage()->findChild<QAbstractButton*>("adminOverrideButton")->click();
        auto* dialog = test::openDialog<auth::AdminOverrideDialog>();
        ASSERT_NE(dialog, nullptr);
        test::type(dialog->passwordField(), kPassword);
        dialog->confirm();
        ASSERT_TRUE(processUntil([&] { return container().read(currentAppUserProvider).has_value(); }, test::kPinCheckMs));
        ASSERT_TRUE(processUntil([&] { return root().router().location() != "/user-select"; }));
    }

    QSet<QString> permissions() { return container().read(currentPermissionsProvider); }

    QTemporaryDir home;
    fakes::FakeShopifyStore shop;
    std::unique_ptr<app::Startup> startup;
};

TEST_F(FirstHour, TheFirstUserIsAnAdminAndTheOverrideGivesAnAdminSession)
{
    ASSERT_NO_FATAL_FAILURE(setUpShop(shop.accessToken()));
    auto* users = inShell<auth::UserManagementScreen>("/admin/users");
    ASSERT_NE(users, nullptr);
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
    ASSERT_TRUE(processUntil([&] { return !container().read(adminOverrideActiveProvider); }));
    EXPECT_FALSE(permissions().contains("settings")) << "Sam's own role again";
    EXPECT_TRUE(permissions().contains("pos"));
}

TEST_F(FirstHour, TheCatalogueArrivesOrTheTillSaysWhyNot)
{
    shop.addProduct("Kestrel Gin");
    shop.addProduct("Harrier Rum");
    ASSERT_NO_FATAL_FAILURE(setUpShop(QStringLiteral("shpat_mistyped_token")));

    // Saving the connection in setup downloads at once; its failure is on the till.
    auto* browser = inShell<pos::ProductBrowser>("/pos");
    ASSERT_NE(browser, nullptr);
    pos::CatalogueNotice* notice = browser->catalogueNotice();
    ASSERT_TRUE(processUntil([&] { return notice->isVisibleTo(browser) && notice->action()->isVisibleTo(browser); }, 30'000));
    EXPECT_TRUE(notice->text()->text().startsWith(CatalogueDownloadStatus::kFailedPrefix))
        << notice->text()->text().toStdString();
    EXPECT_EQ(notice->action()->text(), "Retry");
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
    ASSERT_TRUE(processUntil([&] { return browser->rows().size() == 2; }, 30'000));
    EXPECT_FALSE(browser->catalogueNotice()->isVisibleTo(browser));

    // The store gains a product: "Sync all data" brings it and says what it did.
    shop.addProduct("Merlin Whisky");
    shell::FullSidebar* sidebar = root().shell()->sidebar();
    ASSERT_NE(sidebar, nullptr);
    emit sidebar->tile("Sync all data")->clicked();
    ASSERT_TRUE(processUntil([&] { return !sidebar->isSyncing(); }, 30'000));
    const QStringList messages = test::transientMessages(root().shell());
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith("Synced: 3 products, ")) << messages.last().toStdString();
    EXPECT_TRUE(processUntil([&] { return browser->rows().size() == 3; }));
}

// Whole on the screen and not cut by anything around it.
bool shownWhole(QWidget* widget, const QRect& screen)
{
    return widget && widget->isVisible() && screen.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()))
        && widget->visibleRegion() == QRegion(widget->rect());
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
        window->setGeometry(0, kTitleBar, screen.width(), screen.height() - kTitleBar);
        const QRect whole(QPoint(0, 0), screen);
        auto* till = inShell<pos::ProductBrowser>("/pos");
        ASSERT_NE(till, nullptr);
        QWidget* checkout = nullptr;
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
    const QRect room(0, 30, 1024, 690);
    window->showNormal();
    window->setGeometry(room);
    QStringList paths;
    for (const shell::NavEntry& entry : shell::navTree(container().read(areaRegistryProvider)->routes())) {
        if (const auto* link = std::get_if<shell::NavLink>(&entry))
            paths.append(link->path);
        else
            for (const shell::NavLink& child : std::get<shell::NavGroup>(entry).children)
                paths.append(child.path);
    }
    ASSERT_GT(paths.size(), 40);
    // A page given less room than its layout needs is cut off at its bottom or side:
    // what lies there cannot be reached.
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        root().router().go(path);
        QWidget* page = nullptr;
        ASSERT_TRUE(processUntil([&] {
            const QString tab = container().read(tabManagerProvider).activeTabId;
            page = root().router().location() == path ? root().shell()->contentArea()->screen(tab) : nullptr;
            return page && page->isVisible();
        }));
        const QSize least = page->minimumSizeHint();
        EXPECT_TRUE(least.width() <= page->width() && least.height() <= page->height())
            << "needs " << least.width() << "x" << least.height() << ", given " << page->width() << "x" << page->height();
    }
    EXPECT_EQ(window->size(), room.size()) << "nor made the window larger";
}

} // namespace
