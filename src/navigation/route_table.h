#pragma once

#include "navigation/route_declaration.h"

#include <QList>

#include <deque>

namespace ravelin::navigation {

// The routes every area declared and the side navigation's groups. Matching does not
// depend on the order areas register in (see routes.h); the order is kept only to
// break ties.
class RouteTable {
public:
    // Adds a route; a pattern declared twice is a programming error and throws.
    void add(RouteSpec route);
    void addSidebarGroup(SidebarGroup group);

    // In registration order; the addresses stay valid while the table lives.
    const std::deque<RouteSpec>& routes() const { return routes_; }
    const QList<SidebarGroup>& sidebarGroups() const { return groups_; }
    // Gives the route declared by an area's logic the screen its screens build; a
    // pattern not declared is a programming error and throws.
    void setBuilder(const QString& pattern, RouteSpec::Builder builder);
    // The route declared with the pattern, or null.
    const RouteSpec* find(const QString& pattern) const;

    // The routes bar-tab mode keeps: those of its navigation's links and the routes
    // below them.
    bool inBarTabMode(const QString& path) const;
    // The first link of bar-tab mode's navigation, where the mode opens; empty without one.
    QString barTabModeHome() const;

private:
    std::deque<RouteSpec> routes_;
    QList<SidebarGroup> groups_;
};

} // namespace ravelin::navigation
