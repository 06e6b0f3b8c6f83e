#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreInventoryValuationRepository;
class FirestoreRestockListRepository;
class FirestoreRestockRepository;
class FirestoreStockTakeRepository;

// The stock area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreStockTakeRepository>> stockTakeRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreRestockRepository>> restockRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreRestockListRepository>> restockListRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreInventoryValuationRepository>>
    inventoryValuationRepositoryProvider;

// Adds each of them to the areas' repositories.
void addStockRepositories(AreaRepositories& repositories);

} // namespace ravelin
