/*
 * Registers the lookup area in one call: first its logic, then a route for each of its three
 * screens. Each route ties a path to a title, an icon, a sidebar entry, a permission key and a
 * builder that makes the screen from the page's container.
 */
#include "screens/products/lookup_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/lookup/lookup_logic.h"
#include "screens/barcode/barcode_screen.h"
#include "screens/find_product/find_product_screen.h"
#include "screens/products/products_screen.h"

namespace ravelin {

using namespace navigation;

void registerLookupArea(AreaRegistry& registry)
{
    registerLookupLogic(registry);
    RouteTable& routes = registry.routes();
    // The designated initialisers have to follow the order in which the route's fields are
    // declared. The builder captures nothing and makes a new screen without a parent on each call.
    routes.add({.pattern = "/find-product",
        .title = "Find Product",
        .icon = "qr_code_scanner_outlined",
        .sidebar = SidebarEntry{"Operations", "Find Product", "qr_code_scanner_outlined", "qr_code_scanner", 4},
        .permission = "findProduct",
        .builder = [](const PageContext& c) { return new lookup::FindProductScreen(c.container); }});
    routes.add({.pattern = "/barcode",
        .title = "Barcode",
        .icon = "qr_code_scanner_outlined",
        .sidebar = SidebarEntry{"Stock", "Bar Code", "qr_code_scanner_outlined", "qr_code_scanner", 6},
        .permission = "barcode",
        .builder = [](const PageContext& c) { return new lookup::BarcodeScreen(c.container); }});
    // Here the path differs from the other names: the page is titled "Inventory" and guarded by
    // the "inventory" key.
    routes.add({.pattern = "/products",
        .title = "Inventory",
        .icon = "inventory_2_outlined",
        .sidebar = SidebarEntry{"Stock", "Inventory", "inventory_2_outlined", "inventory_2", 1},
        .permission = "inventory",
        .builder = [](const PageContext& c) { return new lookup::ProductsScreen(c.container); }});
}

} // namespace ravelin
