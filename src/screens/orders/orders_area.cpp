/*
 * Adds the orders and customers pages to the route table held by the registry, each with its
 * title, sidebar entry, permission and a builder that makes the screen from the page context's
 * container.
 */
#include "screens/orders/orders_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/orders/orders_providers.h"
#include "screens/customers/customers_screen.h"
#include "screens/orders/orders_screen.h"

namespace ravelin {

using namespace navigation;

void registerOrdersArea(AreaRegistry& registry)
{
    RouteTable& routes = registry.routes();
    // The badge is given the count provider's address, not a number worked out here, and its
    // places are joined as flags, so one entry covers both the navigation and the tab strip.
    routes.add({.pattern = kOrdersPath,
        .title = "Orders",
        .icon = "receipt_long_outlined",
        .sidebar = SidebarEntry{"Operations", "Orders", "receipt_long_outlined", "receipt_long", 1},
        .permission = "orders",
        .builder = [](const PageContext& c) { return new orders::OrdersScreen(c.container); },
        .badge = CountBadge{&unfulfilledOrdersCountProvider, BadgePlace::Navigation | BadgePlace::TabStrip}});
    routes.add({.pattern = "/customers",
        .title = "Customers",
        .icon = "people_outline",
        .sidebar = SidebarEntry{"Operations", "Customers", "people_outline", "people", 10},
        .permission = "customers",
        .builder = [](const PageContext& c) { return new customers::CustomersScreen(c.container); }});
}

} // namespace ravelin
