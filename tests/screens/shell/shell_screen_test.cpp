/*
 * Tests a shell screen alone in a window: its tab strip, content area and side panel, and how they
 * answer to permissions, width, zoom and bar tab mode. A test changes state through the tab
 * manager, a notifier or a simulated click, lets events run, and compares the tab state with what
 * the widgets show. The fixture's routes have no builders, so a tab normally shows a plain page
 * whose title can be read. Nothing leads from the router back to the shell unless a test connects
 * it.
 */
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/routes.h"
#include "providers/pos/customer_display_publisher_provider.h"
#include "providers/shell/shell_settings.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/accounts/staff_providers.h"
#include "screens/shell/compact_rail.h"
#include "screens/shell/content_area.h"
#include "screens/shell/full_sidebar.h"
#include "screens/shell/nav_tile.h"
#include "screens/shell/shell_screen.h"
#include "screens/shell/sidebar_controls.h"
#include "screens/shell/tab_chip.h"
#include "screens/shell/tab_strip.h"
#include "screens/shell/shell_fixture.h"
#include "support/wait.h"
#include "widgets/tab_focus.h"

#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::shell;
using ravelin::test::processFor;
using ravelin::test::processUntil;
using ravelin::test::tap;

namespace {

// Finds tabs by chip title or by path, so that the tests need not know generated tab ids.
struct Shell : test::ShellFixture {
    QStringList chipTitles(const ShellScreen* shell)
    {
        QStringList titles;
        for (const TabChip* chip : shell->tabStrip()->chips())
            titles.append(chip->tab().title);
        return titles;
    }
    // The first chip with the title, or null. A tab hidden by permissions has no chip and is not
    // found here even though it is open.
    TabChip* chipTitled(const ShellScreen* shell, const QString& title)
    {
        for (TabChip* chip : shell->tabStrip()->chips()) {
            if (chip->tab().title == title)
                return chip;
        }
        return nullptr;
    }
    // The id of the first tab on the path, or an empty string when no open tab has it. With two
    // tabs on one route this cannot tell them apart.
    QString idOf(const QString& path)
    {
        for (const AppTab& tab : tabState().tabs) {
            if (tab.path == path)
                return tab.id;
        }
        return {};
    }
    // The title shown by the screen of the tab (its plain page), or "" when none.
    QString screenTitle(const ShellScreen* shell, const QString& path)
    {
        const QWidget* screen = shell->contentArea()->screen(idOf(path));
        const QLabel* title = screen ? screen->findChild<QLabel*>("pageTitle") : nullptr;
        return title ? title->text() : QString();
    }
    // False also when the path has no open tab or its frame has no view yet, so a false result
    // alone does not say that a screen is shown.
    bool showsNoAccess(const ShellScreen* shell, const QString& path)
    {
        const ui::TabFocus* frame = shell->contentArea()->frame(idOf(path));
        return frame && frame->view() && frame->view()->objectName() == "noAccessPane";
    }
};

} // namespace

TEST_F(Shell, FiveScreensDraggedSplitAndTheActiveOneClosed)
{
    ShellScreen* shell = showShell();
    for (const QString path : {"/orders", "/customers", "/markup", "/voucher", "/price-labels"})
        tabs().openOrFocus(path);
    // The dashboard tab is there from the start, so five opened routes make six chips.
    ASSERT_EVENTUALLY_EQ(chipTitles(shell),
        QStringList({"Dashboard", "Orders", "Customers", "Markup Calculator", "Voucher", "Price Labels"}));
    EXPECT_EQ(screenTitle(shell, "/price-labels"), "Price Labels");
    // Kept to compare at the end, after other tabs have been dragged, split and closed around it.
    const QWidget* ordersScreen = shell->contentArea()->screen(idOf("/orders"));
    ASSERT_NE(ordersScreen, nullptr) << "every open tab keeps its screen";

    // Drag "Orders" to between "Markup Calculator" and "Voucher".
    TabChip* orders = chipTitled(shell, "Orders");
    const TabChip* voucher = chipTitled(shell, "Voucher");
    // The dragged chip receives the whole gesture, as it would with the mouse grabbed, so the drop
    // point over "Voucher" is expressed in the coordinates of "Orders". Two pixels inside the left
    // edge of "Voucher" means the drop falls before it.
    const QPoint dropAt = orders->mapFromGlobal(voucher->mapToGlobal(QPoint(2, voucher->height() / 2)));
    test::press(orders, QPoint(10, 10));
    // Twenty pixels to the right, from x 10 to 30, which is beyond Qt's default drag distance of
    // 10, so this is a drag and not a click.
    test::moveTo(orders, QPoint(30, 10));
    test::release(orders, dropAt);
    EXPECT_EVENTUALLY_EQ(chipTitles(shell),
        QStringList({"Dashboard", "Customers", "Markup Calculator", "Orders", "Voucher", "Price Labels"}));

    // Split "Customers" in through its menu.
    QMenu* menu = chipTitled(shell, "Customers")->openMenu(QPoint(100, 100));
    // The entry is found by its text. If it were missing, nothing would be triggered and the wait
    // for splitTabId below would fail.
    for (QAction* action : menu->actions()) {
        if (action->text() == "Open in split pane")
            action->trigger();
    }
    menu->close();
    ASSERT_EVENTUALLY_EQ(tabState().splitTabId, idOf("/customers"));
    const ContentArea* content = shell->contentArea();
    const ui::TabFocus* left = content->frame(idOf("/price-labels"));
    const ui::TabFocus* right = content->frame(idOf("/customers"));
    EXPECT_TRUE(left->isVisible() && right->isVisible());
    // The divider has not been moved, so the left pane takes half the content's width and the
    // right one starts a divider's width after that.
    EXPECT_EQ(left->geometry(), QRect(0, 0, content->width() / 2, content->height()));
    EXPECT_EQ(right->x(), content->width() / 2 + SplitHandle::kWidth);
    // Both panes of a split count as focused; "/voucher" is open but in neither pane, so it does
    // not.
    EXPECT_TRUE(left->isFocused() && right->isFocused());
    EXPECT_FALSE(content->frame(idOf("/voucher"))->isFocused());
    EXPECT_TRUE(content->splitHandle()->isVisible());

    // Close the active tab: its left neighbour takes over; the split stays.
    tap(chipTitled(shell, "Price Labels")->closeButton());
    // Chips are compared only after the tab has left the state, because closing may finish after
    // the click has returned.
    processUntil([&] { return !paths().contains("/price-labels"); });
    EXPECT_EVENTUALLY_EQ(activePath(), "/voucher");
    EXPECT_EQ(chipTitles(shell), QStringList({"Dashboard", "Customers", "Markup Calculator", "Orders", "Voucher"}));
    EXPECT_TRUE(chipTitled(shell, "Voucher")->isActive());
    EXPECT_TRUE(chipTitled(shell, "Customers")->isSplit());
    EXPECT_EQ(content->frame(idOf("/price-labels")), nullptr);
    EXPECT_EQ(shell->contentArea()->screen(idOf("/orders")), ordersScreen) << "screens are built once per tab";

    // Reopening a closed route builds a new screen.
    tabs().openOrFocus("/price-labels");
    EXPECT_EVENTUALLY_EQ(screenTitle(shell, "/price-labels"), "Price Labels");
}

TEST_F(Shell, DraggingTheSplitDividerStopsAtAFifthOfEitherSide)
{
    ShellScreen* shell = showShell();
    tabs().openOrFocus("/orders");
    tabs().openSplit(idOf("/"));
    // Lets the split be laid out, since the points below are mapped through the handle's position.
    processFor(20);
    SplitHandle* handle = shell->contentArea()->splitHandle();
    const int width = shell->contentArea()->width();
    // Points are given in the coordinates of the handle's parent and mapped again for each event,
    // because the handle moves with the ratio. The press alone already sets the ratio: x 2 is
    // close to 0 and is held at 0.2.
    test::press(handle, handle->mapFromParent(QPoint(2, 10)));
    EXPECT_DOUBLE_EQ(tabState().splitRatio, 0.2);
    // One pixel from the right edge would be a ratio of nearly 1 and is held at 0.8.
    test::moveTo(handle, handle->mapFromParent(QPoint(width - 1, 10)));
    EXPECT_DOUBLE_EQ(tabState().splitRatio, 0.8);
    // A quarter lies within the limits and is taken as it is; the tolerance leaves room for whole
    // pixels.
    test::moveTo(handle, handle->mapFromParent(QPoint(width / 4, 10)));
    EXPECT_NEAR(tabState().splitRatio, 0.25, 0.01);
    // Until now "/orders" is active and "/" is the split tab. Swapping exchanges the two roles, so
    // both are checked.
    tap(handle->findChild<QToolButton*>("swapSides"));
    EXPECT_EQ(activePath(), "/");
    EXPECT_EQ(tabState().splitTabId, idOf("/orders"));
}

TEST_F(Shell, APermissionChangeHidesTabsShowsNoAccessAndMovesTheFocus)
{
    ShellScreen* shell = showShell();
    tabs().openOrFocus("/orders");
    tabs().openOrFocus("/finance/bank");
    processFor(20);
    // Serves only as an address to compare with at the end; it must not be dereferenced once
    // access has been withdrawn, since the screen is not kept.
    const QWidget* bank = shell->contentArea()->screen(idOf("/finance/bank"));
    ASSERT_NE(bank, nullptr);

    // Nobody selected (the staff list not settled yet): the tab stays active, behind
    // the pane.
    grant(QSet<QString>{"dashboard"});
    EXPECT_EVENTUALLY_TRUE(showsNoAccess(shell, "/finance/bank"));
    EXPECT_EQ(activePath(), "/finance/bank");

    // With a user selected, the shell also moves away from a tab the keys do not allow, which it
    // left active while nobody was selected.
    container->notifier(currentAppUserProvider).select(AppUser{.id = "u1", .name = "Ann", .roleId = "r"});
    grant(QSet<QString>{"dashboard", "orders"});
    processUntil([&] { return activePath() == "/"; });
    EXPECT_TRUE(showsNoAccess(shell, "/finance/bank"));
    EXPECT_EQ(shell->contentArea()->screen(idOf("/finance/bank")), nullptr) << "the screen is not kept";
    EXPECT_EQ(activePath(), "/") << "the first open tab the role allows";
    EXPECT_EQ(chipTitles(shell), QStringList({"Dashboard", "Orders"})) << "a hidden tab has no chip";
    EXPECT_TRUE(paths().contains("/finance/bank")) << "but stays open";
    ASSERT_NE(shell->sidebar(), nullptr);
    // None of the granted keys allows a Finance link, so the whole group is gone; Operations stays
    // for its Orders link.
    EXPECT_EQ(shell->sidebar()->tile("Finance"), nullptr);
    EXPECT_NE(shell->sidebar()->tile("Operations"), nullptr);

    grant(QSet<QString>{"orders"});
    EXPECT_EVENTUALLY_EQ(activePath(), "/orders") << "the dashboard itself needs its key";
    // This key matches no open tab, and the shell does not open one for it, so the focus falls
    // back to "/" even though that shows the pane too.
    grant(QSet<QString>{"customers"});
    EXPECT_EVENTUALLY_EQ(activePath(), "/") << "no open tab allowed: the dashboard tab is focused";
    EXPECT_TRUE(showsNoAccess(shell, "/"));

    // All keys again: the bank tab, open all along, gets a screen once more.
    grant(std::nullopt);
    EXPECT_EVENTUALLY_FALSE(showsNoAccess(shell, "/finance/bank"));
    EXPECT_NE(shell->contentArea()->screen(idOf("/finance/bank")), nullptr);
    EXPECT_NE(shell->contentArea()->screen(idOf("/finance/bank")), bank) << "built anew";
}

// After a restart the tabs of the last run are back; a user who may not see the one that
// was active (a Till Assistant after the owner's session) is shown the first they may.
TEST_F(Shell, AfterARestartTheFirstTabTheUserMayOpenIsShown)
{
    tabs().openOrFocus("/finance/bank");
    tabs().openOrFocus("/orders");
    tabs().openOrFocus("/settings");
    processFor(20);
    ASSERT_EQ(activePath(), "/settings");
    restart();
    ASSERT_EQ(activePath(), "/settings") << "restored as it was";
    // User and keys are set while no window exists, so the move comes from the shell's own check
    // on being shown and not from a change it was watching.
    container->notifier(currentAppUserProvider).select(AppUser{.id = "u2", .name = "Tom", .roleId = "r"});
    grant(QSet<QString>{"orders"});
    ShellScreen* shell = showShell();
    processFor(20);
    // The tabs stand in the order "/", "/finance/bank", "/orders", "/settings". The first two are
    // passed over because this user has only the orders key.
    EXPECT_EQ(activePath(), "/orders");
    EXPECT_FALSE(showsNoAccess(shell, "/orders"));
    EXPECT_TRUE(paths().contains("/settings")) << "kept for a user who may open it";
}

TEST_F(Shell, RoutesWithoutAKeyAndPlainPrefixesInTheContent)
{
    ShellScreen* shell = showShell();
    grant(QSet<QString>{"dashboard", "stockTake", "pos"});
    for (const QString path : {"/stock-take/setup", "/stock-take/spot-check", "/pos-new", "/advent", "/nowhere"})
        tabs().openOrFocus(path);
    // Waits for two separate results: the pane of the refused route, and the chip of "/nowhere",
    // which gets the title "Page" because no route names it.
    processUntil([&] { return showsNoAccess(shell, "/stock-take/spot-check") && chipTitled(shell, "Page"); });
    // With these keys the setup page is open and the spot check is not, although both paths begin
    // with "/stock-take/".
    EXPECT_FALSE(showsNoAccess(shell, "/stock-take/setup"));
    EXPECT_TRUE(showsNoAccess(shell, "/stock-take/spot-check"));
    EXPECT_FALSE(showsNoAccess(shell, "/pos-new"));
    EXPECT_EQ(screenTitle(shell, "/advent"), "Advent & Sets");
    EXPECT_EQ(shell->contentArea()->screen(idOf("/nowhere")), nullptr) << "no registry row: an empty view";
    // An unknown path is not treated as a refused one: it shows neither a screen nor the pane.
    EXPECT_FALSE(showsNoAccess(shell, "/nowhere"));
    EXPECT_EQ(chipTitled(shell, "Page")->tab().path, "/nowhere");
}

TEST_F(Shell, LayoutSwitchesToTheIconRailBelowSixHundredPixels)
{
    // The pictures are written to a directory that is removed when the test ends.
    QTemporaryDir pictures;
    ASSERT_TRUE(pictures.isValid());
    for (const QString path : {"/orders", "/customers", "/finance/vat"})
        tabs().openOrFocus(path);

    ShellScreen* wide = showShell(1280, 800);
    EXPECT_TRUE(wide->isWideLayout());
    ASSERT_NE(wide->sidebar(), nullptr);
    EXPECT_TRUE(wide->sidebar()->isVisible());
    EXPECT_NE(wide->sidebarControls(), nullptr);
    EXPECT_EQ(wide->rail(), nullptr);
    EXPECT_EQ(wide->leftPanel()->width(), ShellScreen::kExpandedWidth);
    EXPECT_FALSE(wide->tabStrip()->isCompact());
    EXPECT_FALSE(wide->tabStrip()->allTabsButton()->isVisible());
    const QImage widePicture = wide->grab().toImage();
    // A grab is measured in device pixels. At a ratio of 2 it would be 2560x1600, which divided by
    // the ratio is 1280x800 again.
    EXPECT_EQ(widePicture.size() / widePicture.devicePixelRatio(), QSize(1280, 800));
    ASSERT_TRUE(widePicture.save(pictures.filePath("shell-1280x800.png")));

    // Replaces the first window, so wide and all widgets under it are gone from here on; only its
    // picture, a separate image, is still used.
    ShellScreen* narrow = showShell(480, 800);
    EXPECT_FALSE(narrow->isWideLayout());
    EXPECT_EQ(narrow->sidebar(), nullptr);
    EXPECT_EQ(narrow->sidebarControls(), nullptr);
    ASSERT_NE(narrow->rail(), nullptr);
    EXPECT_TRUE(narrow->rail()->isVisible());
    EXPECT_EQ(narrow->leftPanel()->width(), CompactRail::kWidth);
    EXPECT_TRUE(narrow->tabStrip()->isCompact());
    EXPECT_TRUE(narrow->tabStrip()->allTabsButton()->isVisible()) << "four tabs in a compact strip";
    EXPECT_NE(narrow->rail()->cell("Finance"), nullptr);
    const QImage narrowPicture = narrow->grab().toImage();
    ASSERT_TRUE(narrowPicture.save(pictures.filePath("shell-480x800.png")));
    EXPECT_NE(widePicture.size(), narrowPicture.size());
}

TEST_F(Shell, TheSwitchIsAtExactlySixHundredAndTheCollapsedSettingOnlyCountsWhenWide)
{
    // Not collapsed, so that the rail at 599 pixels can only come from the width.
    container->notifier(sidebarCollapsedProvider).set(false);
    ShellScreen* shell = showShell(599, 600);
    EXPECT_NE(shell->rail(), nullptr);
    EXPECT_EQ(shell->sidebarControls(), nullptr);
    // One pixel more, on the same shell: it has to exchange its rail for the sidebar in place,
    // without being built again.
    window->resize(600, 600);
    processUntil([&] { return shell->isWideLayout(); });
    EXPECT_NE(shell->sidebar(), nullptr);
    EXPECT_EQ(shell->sidebarControls()->toggleButton()->toolTip(), "Collapse sidebar");

    tap(shell->sidebarControls()->toggleButton());
    // This rail comes from the setting and not from the width. The shell is still wide and
    // therefore keeps its controls, which it lacked at 599 pixels.
    processUntil([&] { return shell->rail() != nullptr; });
    EXPECT_TRUE(container->read(sidebarCollapsedProvider));
    EXPECT_EQ(shell->sidebarControls()->toggleButton()->toolTip(), "Expand sidebar");
    EXPECT_EQ(shell->sidebarControls()->zoomLabel(), nullptr);
    // The panel's width is animated and arrives later than the rail, so it gets a wait of its own.
    processUntil([&] { return shell->leftPanel()->width() == ShellScreen::kCollapsedWidth; }, 1000);
    EXPECT_EQ(shell->leftPanel()->width(), ShellScreen::kCollapsedWidth) << "after the width animation";
    tap(shell->sidebarControls()->toggleButton());
    processUntil([&] { return shell->sidebar() != nullptr; });
    EXPECT_FALSE(container->read(sidebarCollapsedProvider));
}

TEST_F(Shell, ZoomControls)
{
    ShellScreen* shell = showShell();
    auto& zoom = container->notifier(uiZoomProvider);
    const SidebarControls* controls = shell->sidebarControls();
    EXPECT_EVENTUALLY_EQ(controls->zoomLabel()->text(), "100%");
    tap(controls->zoomInButton());
    // No events run between the steps from here on, so the label and the buttons have to follow a
    // zoom change at once. One step up from 100% is 110%.
    EXPECT_EQ(controls->zoomLabel()->text(), "110%");
    // 0.5 and 2.0 are the ends of the range: at each end the button that would go beyond it is
    // disabled and the other stays usable.
    zoom.set(0.5);
    EXPECT_FALSE(controls->zoomOutButton()->isEnabled());
    EXPECT_TRUE(controls->zoomInButton()->isEnabled());
    zoom.set(2.0);
    EXPECT_TRUE(controls->zoomOutButton()->isEnabled());
    EXPECT_FALSE(controls->zoomInButton()->isEnabled());
    EXPECT_EQ(controls->zoomLabel()->text(), "200%");
    EXPECT_EQ(controls->zoomOutButton()->toolTip(), "Zoom out (Ctrl -)");
}

TEST_F(Shell, TheRouterFollowsTheActiveTabAndANavigationOpensOrFocusesItsTab)
{
    // There is no application root here to tell the router that someone is signed in, so the test
    // does it.
    navigation::RouterState signedIn;
    signedIn.authStatus = AuthStatus::loggedIn;
    router->setState(signedIn);
    ShellScreen* shell = showShell();
    // The shell moves the router by itself; the way back, from a location to its tab, is joined
    // here. Naming the shell as context ends the connection when the shell is deleted.
    QObject::connect(router.get(), &navigation::Router::locationChanged, shell,
        [shell](const QString& location) { shell->showRoute(location); });
    tabs().openOrFocus("/orders");
    ASSERT_TRUE(processUntil([&] { return router->location() == "/orders"; }));

    router->go("/finance/vat");
    EXPECT_EVENTUALLY_EQ(activePath(), "/finance/vat");
    router->go("/orders");
    // No new tab is expected, so events run for a while instead of waiting for a change.
    processFor(20);
    EXPECT_EQ(paths(), QStringList({"/", "/orders", "/finance/vat"})) << "focused, not opened again";

    // With two tabs on one route the router names the active one and leaves it be.
    tabs().openOrFocus("/orders", std::nullopt, std::nullopt, true);
    // The true passed above makes a second tab on "/orders". The two share a path, so only the id
    // shows which is active.
    const QString copy = tabState().activeTabId;
    processFor(20);
    EXPECT_EQ(tabState().activeTabId, copy);

    setBarTabMode(true);
    processFor(20);
    router->go("/finance/vat");
    // Bar tab mode turns the finance route down, and the router is brought back to the path of the
    // active tab.
    ASSERT_TRUE(processUntil([&] { return router->location() == "/bar-tabs"; })) << "refused: back to the tab";
    EXPECT_EQ(activePath(), "/bar-tabs");
    EXPECT_EQ(paths().count("/finance/vat"), 1);
}

TEST_F(Shell, ActivatingOrdersOrTheSalesMonitorSilencesTheReminders)
{
    showShell();
    // Asks the container anew on each call, because restart() replaces it and a kept notifier
    // reference would dangle.
    const auto silenced = [&] { return container->notifier(salesMonitorProvider).remindersSilenced(); };
    tabs().openOrFocus("/customers");
    processFor(10);
    EXPECT_FALSE(silenced());
    tabs().openOrFocus("/orders");
    // Checked without running events: activating the tab has to silence the reminders within the
    // call.
    EXPECT_TRUE(silenced());
    restart();
    showShell();
    tabs().openOrFocus("/sales-monitor");
    EXPECT_TRUE(silenced());
}

TEST_F(Shell, TurningBarTabModeOnKeepsItsTabsAndShowsItsNavigation)
{
    // The tabs and the split exist before the shell does. They live in the container, and the
    // shell shows what it finds there.
    for (const QString path : {"/orders", "/bar-tabs/t1", "/settings"})
        tabs().openOrFocus(path);
    tabs().openSplit(idOf("/orders"));
    ShellScreen* shell = showShell();
    grant(QSet<QString>{"dashboard", "orders", "barTabs"});
    processFor(20);
    setBarTabMode(true);
    // "/" and "/orders" are closed, the two tabs that belong to the mode keep their order, and
    // "/bar-tabs" is added last and made active. "/orders" was the split tab, so the split ends
    // with it.
    EXPECT_EVENTUALLY_EQ(paths(), QStringList({"/bar-tabs/t1", "/settings", "/bar-tabs"}));
    EXPECT_EQ(activePath(), "/bar-tabs");
    EXPECT_FALSE(tabState().splitTabId);

    FullSidebar* sidebar = shell->sidebar();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_NE(sidebar->tile("Bar Tabs"), nullptr);
    EXPECT_NE(sidebar->tile("Settings"), nullptr) << "offered to a role without the key";
    EXPECT_EQ(sidebar->tile("Customise layout"), nullptr);
    EXPECT_EQ(sidebar->tile("Dashboard"), nullptr);
    EXPECT_TRUE(showsNoAccess(shell, "/settings")) << "but its tab still needs the key";
    EXPECT_FALSE(showsNoAccess(shell, "/bar-tabs"));
}

TEST_F(Shell, TheCustomerDisplayPublisherRunsWhileTheShellIsShown)
{
    EXPECT_FALSE(container->exists(customerDisplayPublisherProvider));
    showShell();
    EXPECT_TRUE(container->exists(customerDisplayPublisherProvider));
    // The shell goes with its window, but the publisher may be released a little later, hence the
    // wait in the last check.
    window.reset();
    EXPECT_EVENTUALLY_FALSE(container->exists(customerDisplayPublisherProvider));
}

TEST_F(Shell, AScreenMayRenameItsOwnTabWhileItIsBuilt)
{
    int built = 0;
    // The purchase order's route alone, with a screen that renames its tab.
    auto registry = std::make_shared<AreaRegistry>();
    // A copy of the route, found by its pattern with ":orderId" and not by a real location. It is
    // taken before areas is replaced below.
    navigation::RouteSpec order = *areas->routes().find("/suppliers/orders/:orderId");
    // Renames the tab while its screen is still being made. If the resulting state change started
    // another build, built would go beyond 1.
    order.builder = [this, &built](const navigation::PageContext& c) {
        ++built;
        EXPECT_FALSE(c.tabId.isEmpty());
        tabs().renameTab(c.tabId, "PO " + c.match.params.value("orderId"));
        return new QWidget;
    };
    registry->routes().add(order);
    areas = registry;
    // The container and the router take areas only when they are built, so the registry with the
    // single route counts from here.
    restart();
    ShellScreen* shell = showShell();
    tabs().openOrFocus("/suppliers/orders/o-17");
    processFor(20);
    EXPECT_EQ(built, 1);
    // The path "/suppliers/orders/o-17" matches with orderId "o-17", which the builder puts after
    // "PO ".
    EXPECT_EQ(tabState().activeTab()->title, "PO o-17");
    EXPECT_EQ(shell->tabStrip()->chips().last()->tab().title, "PO o-17");
    EXPECT_NE(shell->contentArea()->screen(tabState().activeTabId), nullptr);
}
