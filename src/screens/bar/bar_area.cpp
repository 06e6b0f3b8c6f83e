/*
 * Registers what the bar area offers: first its logic, then a route for the menus, the write-off
 * log and the gift sets. Each route carries a builder that makes a new screen from the page's
 * container whenever it is called.
 */
#include "screens/bar/bar_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/bar/bar_logic.h"
#include "screens/bar/advent_sets_screen.h"
#include "screens/bar/bar_menus_screen.h"
#include "screens/bar/bar_tab_write_off_log_screen.h"

namespace ravelin {

using namespace navigation;

void registerBarArea(AreaRegistry& registry)
{
    registerBarLogic(registry);
    RouteTable& routes = registry.routes();
    // Only this route names a sidebar entry and a permission; fields not named keep the defaults
    // of the route type. The screens are created without a parent, so the caller of the builder
    // has to take ownership.
    routes.add({.pattern = "/bar-menus",
        .title = "Bar Menus",
        .icon = "menu_book_outlined",
        .sidebar = SidebarEntry{"Operations", "Bar Menus", "menu_book_outlined", "menu_book", 6},
        .permission = "barMenus",
        .builder = [](const PageContext& c) { return new bar::BarMenusScreen(c.container); }});
    routes.add({.pattern = "/bar-tabs/write-offs",
        .title = "Write-offs",
        .icon = "local_bar_outlined",
        .builder = [](const PageContext& c) { return new bar::BarTabWriteOffLogScreen(c.container); }});
    routes.add({.pattern = "/advent",
        .kind = RouteKind::ShellTabOnly,
        .title = "Advent & Sets",
        .icon = "card_giftcard_outlined",
        .builder = [](const PageContext& c) { return new bar::AdventSetsScreen(c.container); }});
}

} // namespace ravelin
