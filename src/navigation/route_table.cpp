/*
 * Keeps the declared routes and sidebar groups, refusing duplicates by throwing, and answers which
 * of the routes belong to bar-tab mode. Lookups walk the routes in registration order and compare
 * patterns as exact text. A route has to be added before setBuilder can give it a screen.
 */
#include "navigation/route_table.h"

#include <stdexcept>

namespace ravelin::navigation {

void RouteTable::add(RouteSpec route)
{
    if (find(route.pattern))
        throw std::logic_error("The route " + route.pattern.toStdString() + " is declared twice");
    // Appending to a deque leaves the existing elements where they are, so pointers from find and
    // from earlier matches stay good.
    routes_.push_back(std::move(route));
}

void RouteTable::addSidebarGroup(SidebarGroup group)
{
    for (const SidebarGroup& known : std::as_const(groups_)) {
        if (known.label == group.label)
            throw std::logic_error("The navigation group " + group.label.toStdString() + " is declared twice");
    }
    groups_.append(std::move(group));
}

const RouteSpec* RouteTable::find(const QString& pattern) const
{
    for (const RouteSpec& route : routes_) {
        if (route.pattern == pattern)
            return &route;
    }
    return nullptr;
}

void RouteTable::setBuilder(const QString& pattern, RouteSpec::Builder builder)
{
    for (RouteSpec& route : routes_) {
        if (route.pattern == pattern) {
            // Replaces whatever builder the route was declared with.
            route.builder = std::move(builder);
            return;
        }
    }
    throw std::logic_error("No route is declared with the pattern " + pattern.toStdString());
}

bool RouteTable::inBarTabMode(const QString& path) const
{
    for (const RouteSpec& route : routes_) {
        if (!route.sidebar || !route.sidebar->barTabModePosition)
            continue;
        // The added slash makes the prefix end at a segment: "/sale" takes in "/sale/7" but not
        // "/sales".
        if (path == route.pattern || path.startsWith(route.pattern + u'/'))
            return true;
    }
    return false;
}

QString RouteTable::barTabModeHome() const
{
    const RouteSpec* home = nullptr;
    for (const RouteSpec& route : routes_) {
        // The strict comparison leaves the earlier registered route in place when two positions
        // are equal.
        if (route.sidebar && route.sidebar->barTabModePosition
            && (!home || *route.sidebar->barTabModePosition < *home->sidebar->barTabModePosition))
            home = &route;
    }
    return home ? home->pattern : QString();
}

} // namespace ravelin::navigation
