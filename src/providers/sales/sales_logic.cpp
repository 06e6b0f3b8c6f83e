#include "providers/sales/sales_logic.h"

#include "providers/area_registry.h"
#include "providers/sales/sales_repositories.h"
#include "providers/sales/sales_settings.h"

namespace ravelin {

void registerSalesLogic(AreaRegistry& registry)
{
    addSalesRepositories(registry.repositories());
    addSalesSettings(registry.settings());
}

} // namespace ravelin
