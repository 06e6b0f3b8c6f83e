/*
 * Registers the lookup area in full: its API key setting, then the routes of its two screens, each
 * with a sidebar entry and the permission it names.
 */
#include "providers/lookup/lookup_area.h"

#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/area_settings.h"
#include "providers/lookup/lookup_settings.h"
#include "providers/lookup/prices_api_key_provider.h"

namespace ravelin {

using namespace navigation;

void registerLookupArea(AreaRegistry& registry)
{
    registry.settings().add<pricesApiKeyProvider>(lookup_settings::kPricesApiKey);
    RouteTable& routes = registry.routes();
    // The title and the sidebar label are separate texts, so a rename has to change both.
    routes.add({.pattern = "/find-product",
        .title = "Find Product",
        .icon = "qr_code_scanner_outlined",
        .sidebar = SidebarEntry{"Operations", "Find Product", "qr_code_scanner_outlined", "qr_code_scanner", 4},
        .permission = "findProduct"});
    // Here the two texts differ: the title is "Barcode", the sidebar label "Bar Code".
    routes.add({.pattern = "/barcode",
        .title = "Barcode",
        .icon = "qr_code_scanner_outlined",
        .sidebar = SidebarEntry{"Stock", "Bar Code", "qr_code_scanner_outlined", "qr_code_scanner", 6},
        .permission = "barcode"});
}

} // namespace ravelin
