#include "providers/stock/stock_logic.h"

#include "providers/area_registry.h"
#include "providers/full_sync_lists.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_settings.h"
#include "providers/stock/stock_take_sessions_provider.h"

namespace ravelin {

void registerStockLogic(AreaRegistry& registry)
{
    addStockRepositories(registry.repositories());
    addStockSettings(registry.settings());
    registry.fullSync().add(stockTakeSessionsProvider);
}

} // namespace ravelin
