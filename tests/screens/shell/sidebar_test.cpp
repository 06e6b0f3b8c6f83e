/*
 * Tests the shell's side navigation: the user chip, the sync entry, groups, the customise view and
 * badges, and the rail of a narrow window with its sheet. A test finds a tile by its label, taps
 * it, and checks the tabs, the stored order or the message that follows. The sidebar rebuilds its
 * tiles as its state changes, so they are mostly looked up again at each use. Overrides and areas
 * take effect only when a container is built, so tests that change them call restart() before
 * show().
 */
#include "design/widgets/material_icon.h"
#include "fakes/fake_shopify_store.h"
#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/online_store/catalogue_download_status.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/branding_provider.h"
#include "providers/suppliers/due_diligence_providers.h"
#include "providers/shell/nav_order_provider.h"
#include "providers/orders/orders_providers.h"
#include "providers/accounts/staff_providers.h"
#include "screens/auth/auth_test_helpers.h"
#include "screens/shell/compact_rail.h"
#include "screens/shell/full_sidebar.h"
#include "screens/shell/nav_badges.h"
#include "screens/shell/nav_tile.h"
#include "screens/shell/shell_fixture.h"
#include "screens/shell/shell_screen.h"
#include "services/online_store/shopify_client.h"
#include "support/shown_tool_tip.h"
#include "support/wait.h"
#include "widgets/drag_reorder_list.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::shell;
using ravelin::test::await;
using ravelin::test::processFor;
using ravelin::test::processUntil;
using ravelin::test::tap;

namespace {

// The sidebar belongs to the window of the last show(), so the pointer is stale after restart()
// until show() runs again.
struct Sidebar : test::ShellFixture {
    FullSidebar* sidebar = nullptr;

    void show()
    {
        sidebar = showShell()->sidebar();
        ASSERT_NE(sidebar, nullptr);
    }
    QString text(const char* name) const
    {
        const QLabel* label = sidebar->findChild<QLabel*>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    // The labels of the sidebar's tiles from top to bottom.
    QStringList tileLabels() const
    {
        // findChildren() follows the object tree and not the screen, so the tiles are sorted by
        // their height in the window.
        QList<NavTile*> tiles = sidebar->findChildren<NavTile*>();
        std::sort(tiles.begin(), tiles.end(), [](const NavTile* a, const NavTile* b) {
            return a->mapTo(a->window(), QPoint()).y() < b->mapTo(b->window(), QPoint()).y();
        });
        QStringList labels;
        for (const NavTile* t : tiles) {
            // Leaves out tiles that are hidden themselves or lie in a hidden parent, such as a
            // closed group.
            if (t->isVisibleTo(sidebar->window()))
                labels.append(t->label()->text());
        }
        return labels;
    }
    // Waits for the roles to load, then gives the id of the one named "Admin", wherever it stands
    // in the list, or an empty string. A list still loading reads as empty through valueOr().
    QString firstRoleId()
    {
        processUntil([&] { return !container->read(appRolesProvider).valueOr({}).isEmpty(); });
        for (const AppRole& role : container->read(appRolesProvider).valueOr({})) {
            if (role.name == "Admin")
                return role.id;
        }
        return {};
    }
};

} // namespace

TEST_F(Sidebar, TheUserChipShowsTheSelectedStaffUserAndSwitchesUser)
{
    show();
    EXPECT_EQ(sidebar->findChild<QWidget*>("userChip"), nullptr) << "no staff users: no chip";

    signIn();
    const QString admin = firstRoleId();
    ASSERT_FALSE(admin.isEmpty());
    const AppUser ann{"u1", "Ann Marie Lee", AppUser::hashPin("1234"), admin, true, now};
    await(container->notifier(appUsersProvider).save(ann));
    // One saved staff user is enough for the chip to appear, even with nobody selected; until then
    // it shows "?" and no role.
    ASSERT_TRUE(processUntil([&] { return sidebar->findChild<QWidget*>("userChip") != nullptr; }));
    EXPECT_EQ(text("userInitials"), "?");
    EXPECT_EQ(text("userName"), "No user selected");
    EXPECT_EQ(text("userRole"), "<none>");

    container->notifier(currentAppUserProvider).select(ann);
    // Three words give two letters, from the first and the last; the single word further down
    // gives one.
    EXPECT_TRUE(processUntil([&] { return text("userInitials") == "AL"; }));
    EXPECT_EQ(text("userName"), "Ann Marie Lee");
    EXPECT_EQ(text("userRole"), "Admin");

    AppUser roleless = ann;
    roleless.name = "Bo";
    roleless.roleId = "gone";
    container->notifier(currentAppUserProvider).select(roleless);
    EXPECT_TRUE(processUntil([&] { return text("userInitials") == "B"; }));
    EXPECT_EQ(text("userRole"), "<none>");

    AppUser marked = ann;
    // Qt tool tips draw text that looks like rich text as markup, so such a name needs preparing
    // before it becomes a tip. shownToolTip() gives the text as displayed.
    marked.name = "<b>Bo</b>";
    container->notifier(currentAppUserProvider).select(marked);
    EXPECT_TRUE(processUntil([&] { return text("userName") == "<b>Bo</b>"; }));
    EXPECT_EQ(test::shownToolTip(sidebar->findChild<QLabel*>("userName")->toolTip()), "<b>Bo</b>")
        << "the tip shows the name as it is, not as markup";

    auto* switchUser = sidebar->findChild<QToolButton*>("switchUser");
    EXPECT_EQ(switchUser->toolTip(), "Switch user");
    switchUser->click();
    // Switching only clears the selection; it does not choose another user.
    EXPECT_FALSE(container->read(currentAppUserProvider));
}

TEST_F(Sidebar, SyncAllDataDownloadsTheCatalogueAndSaysWhatItSynced)
{
    fakes::FakeShopifyStore store;
    store.addProduct("Kestrel Gin");
    store.addProduct("Harrier Rum");
    // Points the real client at the fake store, so the requests and the reading of the replies are
    // exercised too.
    ShopifyTransport transport;
    transport.baseUrl = store.baseUrl();
    extra = {state::overrideWithValue(shopifyClientProvider,
        std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport))};
    // The full areas are needed for the lists counted in the message, because
    // applicationAreasWithoutScreens() does not copy the full sync lists.
    areas = applicationAreas();
    await(boxes.open("products_cache"));
    restart();
    show();
    NavTile* sync = sidebar->tile("Sync all data");
    ASSERT_NE(sync, nullptr);
    tap(sync);
    // Checked before any events run: the sidebar has to be syncing by the time the tap returns.
    EXPECT_TRUE(sidebar->isSyncing());
    processFor(10);
    NavTile* syncing = sidebar->tile("Syncing…");
    ASSERT_NE(syncing, nullptr);
    EXPECT_FALSE(syncing->isEnabled());
    // A tap on the disabled tile must not start a second run; the single GetProducts request
    // counted at the end bears this out.
    tap(syncing);
    EXPECT_TRUE(sidebar->isSyncing());
    ASSERT_TRUE(processUntil([&] { return !sidebar->isSyncing(); }, 30'000));
    EXPECT_NE(sidebar->tile("Sync all data"), nullptr);
    // Taken from the registry, so the expected text follows when an area adds a list. The 2
    // products are the ones added above.
    const int lists = int(container->read(areaRegistryProvider)->fullSync().names().size());
    const QStringList messages = test::transientMessages(sidebar->window());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Synced: 2 products, %1 shared lists.").arg(lists)})
        << messages.join(u'|').toStdString();
    EXPECT_EQ(store.operations().count("GetProducts"), 1);
}

TEST_F(Sidebar, SyncAllDataWithoutAStoreSaysSoAfterShowingSyncing)
{
    extra = {state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())};
    areas = applicationAreas();
    restart();
    show();
    tap(sidebar->tile("Sync all data"));
    // Without a store there is nothing to download, so halfway through the least time it is that
    // minimum which keeps the state up.
    processFor(FullSidebar::kLeastSyncingMs / 2);
    EXPECT_TRUE(sidebar->isSyncing()) << "a quick sync still shows Syncing… for a moment";
    ASSERT_TRUE(processUntil([&] { return !sidebar->isSyncing(); }, 2000));
    EXPECT_EQ(test::transientMessages(sidebar->window()), QStringList{CatalogueDownloadStatus::kNotConnected});
}

TEST_F(Sidebar, LinksOpenTabsAndAnActiveTabOpensItsGroup)
{
    show();
    sidebar->setGroupExpanded("Finance", true);
    processFor(10);
    tap(sidebar->tile("Bank"));
    EXPECT_EVENTUALLY_EQ(activePath(), "/finance/bank");
    EXPECT_TRUE(sidebar->tile("Bank")->isSelected());
    EXPECT_TRUE(sidebar->isGroupExpanded("Finance"));

    // Closed by hand while its tab is active. Groups then follow the active tab: "/orders" opens
    // Operations and leaves Finance closed, and "/finance/vat" opens Finance again and closes
    // Operations.
    sidebar->setGroupExpanded("Finance", false);
    tabs().openOrFocus("/orders");
    EXPECT_EVENTUALLY_TRUE(sidebar->isGroupExpanded("Operations"));
    EXPECT_FALSE(sidebar->isGroupExpanded("Finance"));
    tabs().openOrFocus("/finance/vat");
    EXPECT_EVENTUALLY_TRUE(sidebar->isGroupExpanded("Finance")) << "collapsed by hand, opened by becoming active";
    EXPECT_FALSE(sidebar->isGroupExpanded("Operations"));

    // The Suppliers link is also active on its sub-routes.
    tabs().openOrFocus("/suppliers/orders");
    EXPECT_EVENTUALLY_TRUE(sidebar->tile("Suppliers") && sidebar->tile("Purchase Orders"));
    // The condition adds 1 for each selected tile with one of the two labels, so other selected
    // tiles do not disturb the count.
    int selected = 0;
    for (const NavTile* t : sidebar->findChildren<NavTile*>())
        selected += t->isSelected() && (t->label()->text() == "Suppliers" || t->label()->text() == "Purchase Orders");
    EXPECT_EQ(selected, 2);
}

// A long navigation on a short window: scrolled down, the entry picked stays where it
// was picked, whole, though the group of the tab left closes above it.
TEST_F(Sidebar, PickingAnEntryKeepsTheListWhereItWas)
{
    sidebar = showShell(1280, 500)->sidebar();
    tabs().openOrFocus("/orders");
    processFor(10);
    // Operations is open because of "/orders". Picking a Finance link closes it, which takes its
    // height away above the picked tile, so the scroll value has to drop by the same amount for
    // the tile to stay in place.
    sidebar->setGroupExpanded("Finance", true);
    processFor(10);
    QScrollBar* bar = sidebar->scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // The tile's place as seen in the viewport, which changes with scrolling. A missing tile gives
    // a null rectangle, which the viewport does not contain.
    const auto placeOf = [&](const QString& label) {
        NavTile* t = sidebar->tile(label);
        return t ? QRect(t->mapTo(sidebar->scrollArea()->viewport(), QPoint(0, 0)), t->size()) : QRect();
    };
    // The lowest finance link in view.
    QString label;
    QString path;
    // Later matches replace earlier ones, so the last link that lies wholly in view is the one
    // kept.
    for (NavTile* t : sidebar->findChildren<NavTile*>()) {
        const QString linked = t->property("path").toString();
        if (linked.startsWith("/finance/") && t->isVisible()
            && sidebar->scrollArea()->viewport()->rect().contains(placeOf(t->label()->text()))) {
            label = t->label()->text();
            path = linked;
        }
    }
    ASSERT_FALSE(label.isEmpty());
    const QRect picked = placeOf(label);
    tap(sidebar->tile(label));
    processFor(20);
    EXPECT_EQ(activePath(), path);
    EXPECT_EQ(placeOf(label), picked) << "where it was picked";
    EXPECT_TRUE(sidebar->scrollArea()->viewport()->rect().contains(placeOf(label)));

    // A rebuild of its own (another tab opened elsewhere) keeps the scroll position.
    const int kept = bar->value();
    tabs().openOrFocus("/finance/vat");
    processFor(20);
    // A list that got shorter cannot keep a value beyond its end: 300 with a new maximum of 250 is
    // expected to become 250.
    EXPECT_EQ(bar->value(), std::min(kept, bar->maximum()));
}

TEST_F(Sidebar, TheCustomiseViewReordersByDragAndTheOrderSurvivesARestart)
{
    show();
    tap(sidebar->tile("Customise layout"));
    ASSERT_EVENTUALLY_TRUE(sidebar->isCustomising());
    auto* top = sidebar->findChild<ui::DragReorderList*>("topReorderList");
    ASSERT_NE(top, nullptr);
    // The dashboard link and six groups, the same seven as in the order checked below.
    ASSERT_EQ(top->rowCount(), 7);
    // Drag Finance (the fifth row) by its handle to above Dashboard.
    QWidget* handle = top->handle(4);
    test::press(handle, QPoint(4, 4));
    // The handle receives the release, so the drop point is mapped into it from the list: y 1 is
    // the top edge of the first row.
    test::release(handle, handle->mapFrom(top, QPoint(10, 1)));
    // A group is stored under its name and a single link under its path, which is why the
    // dashboard appears as "/".
    EXPECT_EVENTUALLY_EQ(container->read(navOrderProvider).topOrder,
        QStringList({"Finance", "/", "Operations", "Suppliers", "Stock", "Staff", "Admin"}));

    // A child moved inside its group.
    ui::DragReorderList* staff = nullptr;
    // The group lists share one object name, so the group property tells them apart.
    for (auto* list : sidebar->findChildren<ui::DragReorderList*>("groupReorderList")) {
        if (list->property("group") == "Staff")
            staff = list;
    }
    ASSERT_NE(staff, nullptr);
    // Row 0 is "/staff/hours". Dropped one pixel above the list's lower edge, it goes behind the
    // roster and the holiday link.
    QWidget* hours = staff->handle(0);
    test::press(hours, QPoint(4, 4));
    test::release(hours, hours->mapFrom(staff, QPoint(10, staff->height() - 1)));
    EXPECT_EVENTUALLY_EQ(container->read(navOrderProvider).groupOrders.value("Staff"),
        QStringList({"/staff/roster", "/staff/holiday", "/staff/hours"}));

    // restart() deletes this sidebar with its window, so the pointer is cleared until show() sets
    // it again.
    sidebar = nullptr;
    restart();
    show();
    // The container is new, so this order can only have been read back from storage.
    const QStringList labels = tileLabels();
    ASSERT_GE(labels.size(), 2);
    EXPECT_EQ(labels[0], "Finance");
    EXPECT_EQ(labels[1], "Dashboard");
    EXPECT_EQ(container->read(navOrderProvider).groupOrders.value("Staff").first(), "/staff/roster");
}

TEST_F(Sidebar, BarTabModeListsBarTabsThenTheFooterWithSettingsLast)
{
    setBarTabMode(true);
    // The mode is set before the restart, so it has to be read back as well for the sidebar to
    // start in it.
    restart();
    show();
    // The footer is built again once the staff list has settled.
    const QStringList expected{"Bar Tabs", "Sync all data", "Settings"};
    processUntil([&] { return tileLabels() == expected; });
    // Compared once more after the wait, so that a failure prints both lists.
    EXPECT_EQ(tileLabels(), expected);
    EXPECT_EQ(sidebar->tile("Customise layout"), nullptr);
}

TEST_F(Sidebar, CountsShowAsBadgesInTheSidebarRailAndStrip)
{
    extra = {state::overrideWithValue(unfulfilledOrdersCountProvider, 12),
        state::overrideWithValue(complianceActionCountProvider, 2)};
    restart();
    show();
    sidebar->setGroupExpanded("Operations", true);
    sidebar->setGroupExpanded("Suppliers", true);
    EXPECT_EVENTUALLY_EQ(sidebar->tile("Orders")->icon()->badgeText(), "12");
    // An invalid QColor means that none was set, and the icon then uses its own.
    EXPECT_FALSE(sidebar->tile("Orders")->icon()->badgeColor().isValid()) << "the usual badge colour";
    EXPECT_EQ(sidebar->tile("Due Diligence")->icon()->badgeText(), "2");
    EXPECT_EQ(sidebar->tile("Due Diligence")->icon()->badgeColor(), kOrangeBadge);
    EXPECT_EQ(sidebar->tile("Sales")->icon()->badgeText(), "") << "a count of 0 shows no badge";
}

TEST_F(Sidebar, TheOrdersBadgeCountsTheConnectedStoresOrdersToFulfil)
{
    fakes::FakeShopifyStore store;
    const QString shop = store.addLocation("Shop");
    // Three of the five orders are UNFULFILLED. The fulfilled and the partly fulfilled one are not
    // counted, so the badge is to show 3.
    for (const char* status : {"UNFULFILLED", "UNFULFILLED", "FULFILLED", "PARTIALLY_FULFILLED", "UNFULFILLED"}) {
        fakes::FakeShopifyStore::Order order;
        order.createdAt = "2026-03-01T09:00:00Z";
        order.displayFulfillmentStatus = QString::fromLatin1(status);
        store.addOrder(order, shop);
    }
    ShopifyTransport transport;
    transport.baseUrl = store.baseUrl();
    // Returns at once, so a pause the client asks for costs the test no time.
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    extra = {state::overrideWithValue(shopifyClientProvider,
        std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport))};
    restart();
    show();
    sidebar->setGroupExpanded("Operations", true);
    EXPECT_TRUE(processUntil([&] { return sidebar->tile("Orders")->icon()->badgeText() == "3"; }, 30'000))
        << sidebar->tile("Orders")->icon()->badgeText().toStdString();
}

TEST_F(Sidebar, ARailGroupOpensASheetOfItsLinks)
{
    // 480 pixels is below the 600 at which the sidebar appears, so the shell shows its rail.
    ShellScreen* shell = showShell(480, 700);
    ASSERT_NE(shell->rail(), nullptr);
    QWidget* finance = shell->rail()->cell("Finance");
    ASSERT_NE(finance, nullptr);
    tap(finance);
    auto* sheet = qobject_cast<RailGroupSheet*>(QApplication::activeModalWidget());
    // The sheet may open after the tap has returned, so the active modal widget is asked for again
    // until it is one.
    ASSERT_TRUE(processUntil([&] {
        sheet = qobject_cast<RailGroupSheet*>(QApplication::activeModalWidget());
        return sheet != nullptr;
    }));
    // The sheet may take seven tenths of the window. 700 * 0.7 comes out just under 490 in
    // floating point, so int() gives 489 and the added 1 makes the limit 490.
    EXPECT_LE(sheet->height(), int(700 * 0.7) + 1);
    NavTile* bank = nullptr;
    for (NavTile* t : sheet->findChildren<NavTile*>()) {
        if (t->label()->text() == "Bank")
            bank = t;
    }
    ASSERT_NE(bank, nullptr);
    // Picking a link also closes the sheet, so neither sheet nor bank is used after this.
    tap(bank);
    EXPECT_EVENTUALLY_EQ(activePath(), "/finance/bank");
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(shell->rail()->cell("Finance")->property("active").toBool());
    tap(shell->rail()->cell("Dashboard"));
    EXPECT_EQ(activePath(), "/");
}

TEST_F(Sidebar, AnUnreadableLogoLeavesTheShopNameAlone)
{
    // The logo path names a file that the test never creates, so loading it has to fail.
    container->notifier(brandingProvider).set({QStringLiteral("The Still Room"), dir.filePath("missing.png")});
    show();
    EXPECT_EVENTUALLY_EQ(text("shopName"), "The Still Room");
    // The logo label must be absent, not merely empty, so that it takes no room beside the name.
    EXPECT_EQ(sidebar->findChild<QLabel*>("brandingLogo"), nullptr);
}
