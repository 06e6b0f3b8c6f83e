/*
 * Registers the accounts area: first its logic, then a route for each of its five screens. Login,
 * register, setup and user selection take the full window, while user management has a sidebar
 * entry and needs a permission. A route's builder runs with the page's context and returns a new
 * screen, giving it the container and, for login and register, a function to move to another
 * location.
 */
#include "screens/auth/accounts_area.h"

#include "models/accounts/app_permission.h"
#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "navigation/router.h"
#include "providers/accounts/accounts_logic.h"
#include "providers/area_registry.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/auth/setup_screen.h"
#include "screens/auth/user_management_screen.h"
#include "screens/auth/user_selection_screen.h"

#include <QPointer>

namespace ravelin {

using namespace navigation;

namespace {

std::function<void(const QString&)> navigator(Router& router)
{
    // A weak pointer, since a screen may call the function after the router is destroyed; the call
    // then does nothing.
    QPointer<Router> target(&router);
    return [target](const QString& location) {
        if (target)
            target->go(location);
    };
}

} // namespace

void registerAccountsArea(AreaRegistry& registry)
{
    registerAccountsLogic(registry);
    RouteTable& routes = registry.routes();
    routes.add({.pattern = kLoginPath,
        .kind = RouteKind::FullWindow,
        .builder = [](const PageContext& c) { return new auth::LoginScreen(c.container, navigator(c.router)); }});
    routes.add({.pattern = kRegisterPath,
        .kind = RouteKind::FullWindow,
        .builder = [](const PageContext& c) { return new auth::RegisterScreen(c.container, navigator(c.router)); }});
    routes.add({.pattern = kSetupPath,
        .kind = RouteKind::FullWindow,
        .builder = [](const PageContext& c) { return new auth::SetupScreen(c.container); }});
    routes.add({.pattern = kUserSelectPath,
        .kind = RouteKind::FullWindow,
        .builder = [](const PageContext& c) { return new auth::UserSelectionScreen(c.container); }});
    // Unlike the routes above, this one sets no kind and so takes the default.
    routes.add({.pattern = "/admin/users",
        .title = "Users & Roles",
        .icon = "manage_accounts_outlined",
        .sidebar = SidebarEntry{"Admin", "Users & Roles", "manage_accounts_outlined", "manage_accounts", 3},
        .permission = AppPermission::kUserManagement,
        .builder = [](const PageContext& c) { return new auth::UserManagementScreen(c.container); }});
}

} // namespace ravelin
