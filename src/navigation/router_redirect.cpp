#include "navigation/router_redirect.h"

#include "navigation/routes.h"

namespace ravelin::navigation {

namespace {
std::optional<QString> unless(const QString& path, const QString& target)
{
    return path == target ? std::nullopt : std::optional<QString>(target);
}
} // namespace

std::optional<QString> redirectFor(const RouterState& state, const QString& location)
{
    const QString path = pathOf(location);
    switch (state.authStatus) {
    case AuthStatus::loading:
        return unless(path, QStringLiteral("/loading"));
    case AuthStatus::loggedOut:
        if (path == QLatin1String("/register"))
            return std::nullopt;
        return unless(path, QStringLiteral("/login"));
    case AuthStatus::needsSetup:
        return unless(path, QStringLiteral("/setup"));
    case AuthStatus::loggedIn:
        break;
    }
    if (state.customerDisplayMode)
        return unless(path, QStringLiteral("/customer-display"));
    if (path == QLatin1String("/login") || path == QLatin1String("/register") || path == QLatin1String("/setup")
        || path == QLatin1String("/loading"))
        return QStringLiteral("/");
    if (state.needsUserSelection && !state.hasActiveUser)
        return unless(path, QStringLiteral("/user-select"));
    if (state.hasActiveUser && path == QLatin1String("/user-select"))
        return QStringLiteral("/");
    return std::nullopt;
}

QString resolveLocation(const RouterState& state, const QString& location)
{
    QString current = location;
    for (int i = 0; i < 5; ++i) {
        const auto next = redirectFor(state, current);
        if (!next)
            break;
        current = *next;
    }
    return current;
}

} // namespace ravelin::navigation
