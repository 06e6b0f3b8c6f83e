/*
 * Enters the shell's part into the application's registry: its logic first, then the headings of
 * the side navigation, then its own routes. Links join a heading by its label, so other areas'
 * links depend on the exact texts given here.
 */
#include "screens/shell/shell_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/router_redirect.h"
#include "providers/area_registry.h"
#include "providers/shell/shell_logic.h"
#include "providers/shell/shell_routes.h"
#include "screens/settings/settings_screen.h"
#include "screens/shell/open_work_screen.h"
#include "widgets/plain_pages.h"

namespace ravelin {

using namespace navigation;

void registerShellArea(AreaRegistry& registry)
{
    registerShellLogic(registry);
    RouteTable& routes = registry.routes();
    // The side navigation's headings, after the dashboard's top-level link.
    routes.addSidebarGroup({"Operations", "work_outline", 1});
    // The number is the heading's place among the top-level entries.
    routes.addSidebarGroup({"Suppliers", "store_outlined", 2});
    routes.addSidebarGroup({"Stock", "inventory_2_outlined", 3});
    routes.addSidebarGroup({"Finance", "account_balance_wallet_outlined", 4});
    routes.addSidebarGroup({"Staff", "badge_outlined", 5});
    routes.addSidebarGroup({"Admin", "admin_panel_settings_outlined", 6});

    routes.add({.pattern = kLoadingPath,
        .kind = RouteKind::FullWindow,
        .builder = [](const PageContext&) { return ui::loadingPage(); }});
    // Has neither title nor builder. As a full-window route it is left out of screenRegistry, the
    // list of routes a tab can show.
    routes.add({.pattern = "/oauth-callback", .kind = RouteKind::FullWindow});
    // "Admin" must equal the heading's label above: a link that names no registered group is left
    // out of the tree.
    routes.add({.pattern = kSettingsPath,
        .title = "Settings",
        .icon = "settings_outlined",
        .sidebar = SidebarEntry{"Admin", "Settings", "settings_outlined", "settings", 1, 2},
        .permission = "settings",
        .builder = [](const PageContext& c) { return new settings::SettingsScreen(c.container); }});
    // Shares the "settings" key, so a role that may open Settings sees this link too. The builder
    // gives the screen no parent; it belongs to the caller until placed in a widget.
    routes.add({.pattern = kOpenWorkPath,
        .title = OpenWorkScreen::kTitle,
        .icon = "pending_actions_outlined",
        .sidebar = SidebarEntry{"Admin", OpenWorkScreen::kTitle, "pending_actions_outlined", "pending_actions", 4},
        .permission = "settings",
        .builder = [](const PageContext& c) { return new OpenWorkScreen(c.container); }});
}

} // namespace ravelin
