/*
 * Plugs the pricing area into the application: its repositories, the service that activates new
 * products' shelf labels, and its routes. The first two steps are the same as in
 * registerPricingLogic, which serves a program without these screens, so a change to either
 * belongs in both places.
 */
#include "providers/pricing/pricing_area.h"

#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/pricing/price_label_providers.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/pricing/queued_new_product_labels.h"

namespace ravelin {

using namespace navigation;

void registerPricingArea(AreaRegistry& registry)
{
    addPricingRepositories(registry.repositories());
    registry.services().provide<NewProductLabels>(std::make_shared<const QueuedNewProductLabels>());
    RouteTable& routes = registry.routes();
    routes.add({.pattern = "/pricing",
        .title = "Pricing",
        .icon = "price_change_outlined",
        .sidebar = SidebarEntry{"Stock", "Pricing", "price_change_outlined", "price_change", 4},
        .permission = "pricing"});
    // The badge holds the address of the count provider, which is a namespace-scope object and so
    // outlives the routes that point to it.
    routes.add({.pattern = "/price-labels",
        .title = "Price Labels",
        .icon = "label_outlined",
        .sidebar = SidebarEntry{"Operations", "Price Labels", "label_outlined", "label", 7},
        .permission = "priceLabels",
        .badge = CountBadge{&pendingPriceLabelCountProvider, BadgePlace::Navigation | BadgePlace::TabStrip, true}});
    routes.add({.pattern = "/markup",
        .title = "Markup Calculator",
        .icon = "calculate_outlined",
        .sidebar = SidebarEntry{"Operations", "Markup", "calculate_outlined", "calculate", 12},
        .permission = "markup"});
    // Has no sidebar entry, unlike the three routes above; its kind makes it a shell tab only.
    routes.add({.pattern = "/advent",
        .kind = RouteKind::ShellTabOnly,
        .title = "Advent & Sets",
        .icon = "card_giftcard_outlined"});
}

} // namespace ravelin
