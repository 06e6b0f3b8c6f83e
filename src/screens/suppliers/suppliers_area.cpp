#include "screens/suppliers/suppliers_area.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/suppliers/suppliers_logic.h"
#include "screens/suppliers/supplier_offers_service.h"

namespace ravelin {

void registerSuppliersArea(AreaRegistry& registry)
{
    registerSuppliersLogic(registry);
    registry.services().provide<SupplierOffers>(std::make_shared<const suppliers::CatalogueSupplierOffers>());
}

} // namespace ravelin
