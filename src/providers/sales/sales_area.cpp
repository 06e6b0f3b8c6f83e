/*
 * Hooks the sales area into the program by adding its repositories to the registry.
 */
#include "providers/sales/sales_area.h"

#include "providers/area_registry.h"
#include "providers/sales/sales_repositories.h"

namespace ravelin {

void registerSalesArea(AreaRegistry& registry)
{
    addSalesRepositories(registry.repositories());
}

} // namespace ravelin
