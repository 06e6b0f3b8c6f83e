/*
 * Defines one provider for each stock repository class and enters them in the collection of area
 * repositories. Other stock code reads a repository through its provider, as a shared pointer, so
 * a caller can hold on to it across an awaited write.
 */
#include "providers/stock/stock_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/stock/firestore_inventory_valuation_repository.h"
#include "repositories/stock/firestore_restock_list_repository.h"
#include "repositories/stock/firestore_restock_repository.h"
#include "repositories/stock/firestore_stock_take_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreStockTakeRepository>> stockTakeRepositoryProvider =
    repositoryProvider<FirestoreStockTakeRepository>("stockTakeRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreRestockRepository>> restockRepositoryProvider =
    repositoryProvider<FirestoreRestockRepository>("restockRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreRestockListRepository>> restockListRepositoryProvider =
    repositoryProvider<FirestoreRestockListRepository>("restockListRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreInventoryValuationRepository>> inventoryValuationRepositoryProvider =
    repositoryProvider<FirestoreInventoryValuationRepository>("inventoryValuationRepositoryProvider");

// Called by both registerStockArea and registerStockLogic. A further stock repository needs a
// provider defined above and a line here to be entered with the others.
void addStockRepositories(AreaRepositories& repositories)
{
    repositories.add(stockTakeRepositoryProvider);
    repositories.add(restockRepositoryProvider);
    repositories.add(restockListRepositoryProvider);
    repositories.add(inventoryValuationRepositoryProvider);
}

} // namespace ravelin
