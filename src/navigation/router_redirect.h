#pragma once

#include "models/auth_status.h"

#include <QString>

#include <optional>

namespace ravelin::navigation {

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

} // namespace ravelin::navigation
