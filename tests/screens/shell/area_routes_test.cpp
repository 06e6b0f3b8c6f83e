/*
 * Shows that an area can be added through the registry alone: its routes are then matched, listed
 * in the sidebar, guarded by a permission key and opened by the shell. The first test questions
 * the route table directly; the second runs the shell on the same registry and grants and
 * withdraws the key while it is showing. Both build that registry with withWineClub(), which adds
 * the test's area after all those of the application.
 */
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "navigation/routes.h"
#include "providers/area_registry.h"
#include "registry/application_areas.h"
#include "screens/shell/content_area.h"
#include "screens/shell/full_sidebar.h"
#include "screens/shell/nav_tile.h"
#include "screens/shell/navigation_labels.h"
#include "screens/shell/navigation_tree.h"
#include "screens/shell/screen_registry.h"
#include "screens/shell/shell_fixture.h"
#include "screens/shell/shell_screen.h"
#include "support/wait.h"
#include "widgets/tab_focus.h"

#include <QLabel>

#include <stdexcept>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::shell;
using ravelin::test::childLabels;
using ravelin::test::processFor;
using ravelin::test::tap;

namespace {

// An area of the test's own: a wine club list in the Stock group between Pricing and
// Max Restock, its member pages, and the new-member page declared after them.
void registerWineClubArea(AreaRegistry& registry)
{
    navigation::RouteTable& routes = registry.routes();
    // Declared ahead of "/wine-club/new" on purpose: if the first matching pattern won, "new"
    // would be taken for a member's id.
    routes.add({.pattern = "/wine-club/:memberId", .title = "Member", .icon = "person_outline"});
    // The one route of the three with a sidebar entry, a key and a builder. This area registers
    // after the others, so at equal position its link comes behind the one already there.
    routes.add({.pattern = "/wine-club",
        .title = "Wine Club",
        .icon = "wine_bar_outlined",
        .sidebar = navigation::SidebarEntry{"Stock", "Wine Club", "wine_bar_outlined", "wine_bar", 4},
        .permission = "wineClub",
        .builder = [](const navigation::PageContext&) {
            // The object name lets the shell test recognise this widget as the one built here.
            auto* screen = new QLabel("Members");
            screen->setObjectName("wineClubScreen");
            return screen;
        }});
    routes.add({.pattern = "/wine-club/new", .title = "New Member", .icon = "person_add_outlined"});
}

std::shared_ptr<const AreaRegistry> withWineClub()
{
    auto registry = std::make_shared<AreaRegistry>();
    // The application's areas come first, since the order of registration settles ties between
    // sidebar positions. The registry is handed out as const, so its routes are fixed from then
    // on.
    registerAllAreas(*registry);
    registerWineClubArea(*registry);
    return registry;
}

struct AreaRoutes : test::ShellFixture {
    // Set in the constructor so that the registry is in place before a test shows the shell.
    AreaRoutes() { areas = withWineClub(); }

    // The content area finds screens and frames by tab id, while the tests know only paths. Gives
    // the first tab with that path, or an empty id if none is open.
    QString idOf(const QString& path)
    {
        for (const AppTab& tab : tabState().tabs) {
            if (tab.path == path)
                return tab.id;
        }
        return {};
    }
};

} // namespace

TEST(AreaRoutesTable, ANewAreasRouteIsMatchedListedInItsGroupAndGatedByItsKey)
{
    const auto registry = withWineClub();
    const navigation::RouteTable& routes = registry->routes();

    const auto list = navigation::matchRoute(routes, "/wine-club");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->route->kind, navigation::RouteKind::Shell);
    EXPECT_EQ(navigation::matchRoute(routes, "/wine-club/new")->route->title, "New Member")
        << "the literal segment wins whatever the order of declaration";
    // The path has to be split before it is decoded: "m%2F7" is then one segment and yields "m/7".
    // Decoded first, it would be two segments and no longer fit the pattern.
    const auto member = navigation::matchRoute(routes, "/wine-club/m%2F7");
    ASSERT_TRUE(member);
    EXPECT_EQ(member->params.value("memberId"), "m/7");
    EXPECT_EQ(registryLookup(routes, "/wine-club/m7"), std::make_pair(QString("Member"), QString("person_outline")));

    const QStringList stock{"Inventory", "Restock", "Stocktake", "Pricing", "Wine Club", "Max Restock", "Bar Code"};
    EXPECT_EQ(childLabels(navTree(routes), "Stock"), stock) << "a tie of positions keeps the earlier area first";
    // The group shows just the links whose keys are held, so Wine Club is missing here and stands
    // alone below.
    EXPECT_EQ(childLabels(navigationInEffect(routes, false, {}, {"inventory", "pricing"}), "Stock"),
        QStringList({"Inventory", "Pricing"}));
    EXPECT_EQ(childLabels(navigationInEffect(routes, false, {}, {"wineClub"}), "Stock"), QStringList({"Wine Club"}));

    // This route declares no key of its own; it falls under the one declared for "/wine-club". The
    // member pages are covered in the same way.
    EXPECT_EQ(navigation::permissionForPath(routes, "/wine-club/new"), "wineClub");
    EXPECT_FALSE(navigation::maySee(routes, "/wine-club/m7", {"dashboard", "inventory"}));
    EXPECT_TRUE(navigation::maySee(routes, "/wine-club/m7", {"wineClub"}));


    // Starts from an empty registry, so the first registration succeeds and the clash can only
    // come from repeating it.
    AreaRegistry twice;
    registerWineClubArea(twice);
    EXPECT_THROW(registerWineClubArea(twice), std::logic_error) << "a route declared twice";
}

TEST_F(AreaRoutes, TheShellOpensANewAreasRouteFromItsSidebarLinkAndKeepsItsTabBehindTheKey)
{
    grant(QSet<QString>{"dashboard", "inventory"});
    ShellScreen* shell = showShell();
    FullSidebar* sidebar = shell->sidebar();
    ASSERT_NE(sidebar, nullptr);
    // Links are looked for in an open group, so that a missing tile means a missing key and not a
    // closed group.
    sidebar->setGroupExpanded("Stock", true);
    // There is no event to wait for when a tile must stay absent, so the sidebar just gets a
    // moment to update.
    processFor(10);
    EXPECT_EQ(sidebar->tile("Wine Club"), nullptr) << "not offered without its key";

    grant(QSet<QString>{"dashboard", "inventory", "wineClub"});
    ASSERT_EVENTUALLY_NE(sidebar->tile("Wine Club"), nullptr);
    tap(sidebar->tile("Wine Club"));
    EXPECT_EVENTUALLY_EQ(activePath(), "/wine-club");
    EXPECT_EQ(tabState().activeTab()->title, "Wine Club");
    EXPECT_EQ(tabState().activeTab()->icon, "wine_bar_outlined");
    // The screen must come from the route's builder, which is told by the object name set there.
    const QWidget* screen = shell->contentArea()->screen(idOf("/wine-club"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->objectName(), "wineClubScreen");

    grant(QSet<QString>{"dashboard", "inventory"});
    processFor(10);
    EXPECT_TRUE(paths().contains("/wine-club")) << "the tab stays";
    // Taking the key away swaps what the tab's frame shows, a notice in place of the screen, but
    // leaves the tab open.
    const ui::TabFocus* frame = shell->contentArea()->frame(idOf("/wine-club"));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->view()->objectName(), "noAccessPane");
}
