#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreCustomerRequestRepository;
class FirestoreSupplierOrderRepository;

// The purchasing area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreSupplierOrderRepository>> supplierOrderRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreCustomerRequestRepository>> customerRequestRepositoryProvider;

// Adds each of them to the areas' repositories.
void addPurchasingRepositories(AreaRepositories& repositories);

} // namespace ravelin
