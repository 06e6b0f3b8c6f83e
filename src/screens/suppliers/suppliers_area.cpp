#include "screens/suppliers/suppliers_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/suppliers/suppliers_logic.h"
#include "screens/suppliers/supplier_offers_service.h"
#include "screens/suppliers/suppliers_screen.h"

namespace ravelin {

using namespace navigation;

void registerSuppliersArea(AreaRegistry& registry)
{
    RouteTable& routes = registry.routes();
    routes.add({.pattern = "/suppliers",
        .title = "Suppliers",
        .icon = "store_outlined",
        .sidebar = SidebarEntry{"Suppliers", "Suppliers", "store_outlined", "store", 1},
        .permission = "suppliers",
        .builder = [](const PageContext& c) { return new suppliers::SuppliersScreen(c.container); }});
    registerSuppliersLogic(registry);
    registry.services().provide<SupplierOffers>(std::make_shared<const suppliers::CatalogueSupplierOffers>());
}

} // namespace ravelin
