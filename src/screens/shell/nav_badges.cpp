/*
 * Ties a badge to the live count its route declares: followCount looks the path up in the route
 * table and, if that route has a badge for the given place, starts a listener that passes each new
 * count on to the badge.
 */
#include "screens/shell/nav_badges.h"

#include "design/widgets/material_icon.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "state/provider_container.h"

namespace ravelin::shell {

namespace {

// Keeps the badge's subscription for as long as the badge lives.
class CountFollower : public QObject {
public:
    CountFollower(ui::IconBadge* badge, const state::Provider<int>& count, state::ProviderContainer& container)
        : QObject(badge)
    {
        watch_ = container.listen(
            count, [badge](const auto&, const int& n) { badge->setCount(n); }, true, this);
    }

private:
    state::Subscription watch_;
};

} // namespace

void followCount(ui::IconBadge* badge, const QString& path, navigation::BadgePlace place,
    state::ProviderContainer& container)
{
    const auto areas = container.read(areaRegistryProvider);
    const navigation::RouteSpec* route = areas->routes().find(path);
    if (!route || !route->badge || !route->badge->places.testFlag(place))
        return;
    if (route->badge->asksForAction)
        badge->setBadgeColor(kOrangeBadge);
    // The badge is the QObject parent, so it deletes the follower, and the subscription goes with
    // it.
    new CountFollower(badge, *route->badge->count, container);
}

} // namespace ravelin::shell
