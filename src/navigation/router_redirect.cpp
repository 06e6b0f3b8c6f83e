/*
 * Decides where a navigation ends up for a given sign-in state, and which permission key guards a
 * route. redirectFor gives a single step and resolveLocation repeats it until no rule applies. The
 * rules run in order of precedence: sign-in status, then customer display mode, then the choice of
 * user.
 */
#include "navigation/router_redirect.h"

#include "navigation/route_table.h"
#include "navigation/routes.h"

namespace ravelin::navigation {

namespace {
std::optional<QString> unless(const QString& path, const QString& target)
{
    // Being on the target already means no redirect, which is what lets resolveLocation come to
    // rest.
    return path == target ? std::nullopt : std::optional<QString>(target);
}
} // namespace

std::optional<QString> redirectFor(const RouterState& state, const QString& location)
{
    const QString path = pathOf(location);
    switch (state.authStatus) {
    case AuthStatus::loading:
        return unless(path, kLoadingPath);
    case AuthStatus::loggedOut:
        if (path == kRegisterPath)
            return std::nullopt;
        return unless(path, kLoginPath);
    case AuthStatus::needsSetup:
        return unless(path, kSetupPath);
    case AuthStatus::loggedIn:
        break;
    }
    // Comes before the user rules, so a customer display never asks for a user to be selected.
    if (state.customerDisplayMode)
        return unless(path, kCustomerDisplayPath);
    // These pages have no use once signed in. Going home may lead to a further redirect by the
    // rules below.
    if (path == kLoginPath || path == kRegisterPath || path == kSetupPath || path == kLoadingPath)
        return kHomePath;
    if (state.needsUserSelection && !state.hasActiveUser)
        return unless(path, kUserSelectPath);
    if (state.hasActiveUser && path == kUserSelectPath)
        return kHomePath;
    return std::nullopt;
}

QString resolveLocation(const RouterState& state, const QString& location)
{
    QString current = location;
    // Signed in with a user still to be selected, "/login" goes to "/", then to "/user-select",
    // where the third pass finds nothing to do. The bound ends the loop even if rules were to send
    // to each other.
    for (int i = 0; i < 5; ++i) {
        const auto next = redirectFor(state, current);
        if (!next)
            break;
        current = *next;
    }
    return current;
}

std::optional<QString> permissionForPath(const RouteTable& routes, const QString& route)
{
    std::optional<QString> best;
    qsizetype bestLength = 0;
    for (const RouteSpec& declared : routes.routes()) {
        if (!declared.permission)
            continue;
        if (declared.pattern == route)
            return declared.permission;
        // As a prefix "/" would match every path and put its key on routes that declare none.
        if (declared.pattern == kHomePath)
            continue;
        // With keys on "/stock" and "/stock/counts", the route "/stock/counts/4" takes the key of
        // the second, whichever was registered first. The prefix need not end at a slash, so
        // "/stock" also covers "/stocktake".
        if (route.startsWith(declared.pattern) && declared.pattern.size() > bestLength) {
            best = declared.permission;
            bestLength = declared.pattern.size();
        }
    }
    return best;
}

bool maySee(const RouteTable& routes, const QString& route, const QSet<QString>& keys)
{
    const auto key = permissionForPath(routes, route);
    // A route without a key is open to everyone.
    return !key || keys.contains(*key);
}

} // namespace ravelin::navigation
