#include "navigation/route_table.h"

#include <stdexcept>

namespace ravelin::navigation {

void RouteTable::add(RouteSpec spec)
{
    if (find(spec.pattern))
        throw std::logic_error("The route " + spec.pattern.toStdString() + " is declared twice");
    routes_.push_back(std::move(spec));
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

} // namespace ravelin::navigation
