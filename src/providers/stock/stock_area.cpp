/*
 * Enters the stock repositories, and nothing else, in the registry it is given.
 */
#include "providers/stock/stock_area.h"

#include "providers/area_registry.h"
#include "providers/stock/stock_repositories.h"

namespace ravelin {

void registerStockArea(AreaRegistry& registry)
{
    addStockRepositories(registry.repositories());
}

} // namespace ravelin
