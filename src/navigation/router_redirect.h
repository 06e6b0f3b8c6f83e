#pragma once

#include "models/auth_status.h"

#include <QSet>
#include <QString>

#include <optional>

namespace ravelin::navigation {

class RouteTable;

// The pages the redirect rules send to. The areas that own them declare their routes
// with these texts.
inline const QString kHomePath = QStringLiteral("/");
inline const QString kLoadingPath = QStringLiteral("/loading");
inline const QString kLoginPath = QStringLiteral("/login");
inline const QString kRegisterPath = QStringLiteral("/register");
inline const QString kSetupPath = QStringLiteral("/setup");
inline const QString kUserSelectPath = QStringLiteral("/user-select");
inline const QString kCustomerDisplayPath = QStringLiteral("/customer-display");

// What the router's redirect rules look at.
struct RouterState {
    AuthStatus authStatus = AuthStatus::loading;
    bool needsUserSelection = false; // staff users exist and none is selected
    bool hasActiveUser = false;
    bool customerDisplayMode = false;
    bool operator==(const RouterState&) const = default;
};

// Where a page about to be shown at the location goes instead, or nothing to stay.
std::optional<QString> redirectFor(const RouterState& state, const QString& location);

// The location finally shown, following at most five redirects in a row.
QString resolveLocation(const RouterState& state, const QString& location);

// The permission key a route needs: the key declared by the route whose pattern equals
// it, or else by the longest declaring route whose pattern is a plain text prefix of it
// ("/" counts only when equal); none when no declaring route prefixes it.
std::optional<QString> permissionForPath(const RouteTable& routes, const QString& route);

// Whether a holder of the keys may see the route's screen.
bool maySee(const RouteTable& routes, const QString& route, const QSet<QString>& keys);

} // namespace ravelin::navigation
