/*
 * Maps the route paths of the account pages to builders that make a new widget each time they run.
 * A builder takes its container and router from the page context it is called with, so
 * registration itself needs neither. Only sign-in and registration also receive a navigation
 * callback, which they use to reach each other.
 */
#include "screens/auth/auth_pages.h"

#include "navigation/page_builders.h"
#include "navigation/router.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/auth/setup_screen.h"
#include "screens/auth/user_management_screen.h"
#include "screens/auth/user_selection_screen.h"

#include <QPointer>

namespace ravelin::auth {

namespace {
std::function<void(const QString&)> navigator(navigation::Router& router)
{
    // The pages store this callback, so it holds the router weakly: once the router is destroyed,
    // a call does nothing.
    QPointer<navigation::Router> target(&router);
    return [target](const QString& location) {
        if (target)
            target->go(location);
    };
}
} // namespace

void registerAuthPages(navigation::PageBuilders& pages)
{
    pages.add(QStringLiteral("/login"),
        [](const navigation::PageContext& c) { return new LoginScreen(c.container, navigator(c.router)); });
    pages.add(QStringLiteral("/register"),
        [](const navigation::PageContext& c) { return new RegisterScreen(c.container, navigator(c.router)); });
    pages.add(QStringLiteral("/setup"), [](const navigation::PageContext& c) { return new SetupScreen(c.container); });
    pages.add(QStringLiteral("/user-select"),
        [](const navigation::PageContext& c) { return new UserSelectionScreen(c.container); });
    pages.add(QStringLiteral("/admin/users"),
        [](const navigation::PageContext& c) { return new UserManagementScreen(c.container); });
}

} // namespace ravelin::auth
