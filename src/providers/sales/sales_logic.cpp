#include "providers/sales/sales_logic.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/sales/sales_daily_source.h"
#include "providers/sales/sales_repositories.h"
#include "providers/sales/sales_settings.h"
#include "providers/sales/sales_variant_velocity.h"

namespace ravelin {

void registerSalesLogic(AreaRegistry& registry)
{
    addSalesRepositories(registry.repositories());
    addSalesSettings(registry.settings());
    registry.services().provide<VariantVelocitySource>(std::make_shared<const SalesVariantVelocity>());
    registry.services().provide<DailySalesSource>(std::make_shared<const SalesHistoryForCashFlow>());
}

} // namespace ravelin
