/*
 * Holds the current location and passes each change through the redirect rules before storing and
 * announcing it. The initial location is resolved against the default loading state, so the router
 * starts on the loading page.
 */
#include "navigation/router.h"

#include "navigation/route_table.h"

namespace ravelin::navigation {

Router::Router(std::shared_ptr<const RouteTable> routes, QObject* parent)
    : QObject(parent), routes_(std::move(routes)), location_(resolveLocation(state_, kHomePath))
{
}

Router::~Router() = default;

void Router::go(const QString& location, QVariant arguments)
{
    const QString resolved = resolveLocation(state_, location);
    // Arguments belong to the page asked for, so a redirect to another page drops them.
    if (resolved != location)
        arguments = {};
    if (resolved == location_ && arguments == arguments_)
        return;
    location_ = resolved;
    arguments_ = std::move(arguments);
    emit locationChanged(location_, arguments_);
}

void Router::setState(const RouterState& state)
{
    if (state == state_)
        return;
    state_ = state;
    // Resolves the current location again under the new state; go stays silent if nothing moves.
    go(location_, arguments_);
}

} // namespace ravelin::navigation
