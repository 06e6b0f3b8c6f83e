/*
 * Adds the pricing area to the application's registry: first its logic, then a route for each of
 * its three screens. A route ties a path to its title, icons, sidebar place, permission and a
 * builder, and the screen is created only when that builder is called.
 */
#include "screens/pricing/pricing_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/pricing/price_label_providers.h"
#include "providers/pricing/pricing_logic.h"
#include "screens/pricing/markup_screen.h"
#include "screens/pricing/price_labels_screen.h"
#include "screens/pricing/pricing_screen.h"

namespace ravelin {

using namespace navigation;

void registerPricingArea(AreaRegistry& registry)
{
    registerPricingLogic(registry);
    RouteTable& routes = registry.routes();
    routes.add({.pattern = "/pricing",
        .title = "Pricing",
        .icon = "price_change_outlined",
        .sidebar = SidebarEntry{"Stock", "Pricing", "price_change_outlined", "price_change", 4},
        .permission = "pricing",
        .builder = [](const PageContext& c) { return new pricing::PricingScreen(c.container); }});
    // The one route here with a badge: its count comes from a provider and is shown both in the
    // navigation and on the tab strip. The builder gives the screen no parent, so its caller has
    // to take ownership.
    routes.add({.pattern = "/price-labels",
        .title = "Price Labels",
        .icon = "label_outlined",
        .sidebar = SidebarEntry{"Operations", "Price Labels", "label_outlined", "label", 7},
        .permission = "priceLabels",
        .builder = [](const PageContext& c) { return new pricing::PriceLabelsScreen(c.container); },
        .badge = CountBadge{&pendingPriceLabelCountProvider, BadgePlace::Navigation | BadgePlace::TabStrip, true}});
    // The page context goes unused, as this screen is made without the provider container.
    routes.add({.pattern = "/markup",
        .title = "Markup Calculator",
        .icon = "calculate_outlined",
        .sidebar = SidebarEntry{"Operations", "Markup", "calculate_outlined", "calculate", 12},
        .permission = "markup",
        .builder = [](const PageContext&) { return new pricing::MarkupScreen(); }});
}

} // namespace ravelin
