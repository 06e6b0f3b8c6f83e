#include "screens/suppliers/suppliers_area.h"

#include "navigation/page_context.h"
#include "navigation/route_table.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/suppliers/suppliers_logic.h"
#include "screens/suppliers/find_stock_screen.h"
#include "screens/suppliers/supplier_offers_service.h"

namespace ravelin {

using namespace navigation;

void registerSuppliersArea(AreaRegistry& registry)
{
    registerSuppliersLogic(registry);
    registry.services().provide<SupplierOffers>(std::make_shared<const suppliers::CatalogueSupplierOffers>());
    registry.routes().add({.pattern = "/suppliers/find-stock",
        .title = "Find Stock",
        .icon = "travel_explore_outlined",
        .sidebar = SidebarEntry{"Suppliers", "Find Stock", "travel_explore_outlined", "travel_explore", 2},
        .permission = "findStock",
        .builder = [](const PageContext& c) { return new suppliers::FindStockScreen(c.container); }});
}

} // namespace ravelin
