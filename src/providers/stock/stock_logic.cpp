/*
 * Registers what the stock area offers to the rest of the program, without any screens. One call
 * hands each part to the matching section of the registry: repositories, settings, open work, full
 * sync, record references and services.
 */
#include "providers/stock/stock_logic.h"

#include "models/stock/restock_item.h"
#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/full_sync_lists.h"
#include "providers/stock/restock_list_toggle_service.h"
#include "providers/stock/stock_open_work.h"
#include "providers/stock/stock_repositories.h"
#include "providers/stock/stock_settings.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "repositories/record_references.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "repositories/suppliers/firestore_supplier_repository.h"

namespace ravelin {

void registerStockLogic(AreaRegistry& registry)
{
    addStockRepositories(registry.repositories());
    addStockSettings(registry.settings());
    addStockOpenWork(registry.openWork());
    registry.fullSync().add(stockTakeSessionsProvider);
    // Restock list lines name their supplier by this field.
    registry.references().add(
        FirestoreSupplierRepository::kCollection, FirestoreRestockListRepository::kCollection, RestockItem::kSupplierId);
    // Provided under the interface type, so users of the toggle need not know the stock class. One
    // const instance can serve them all because it has no state.
    registry.services().provide<RestockListToggle>(std::make_shared<const StockRestockListToggle>());
}

} // namespace ravelin
