/*
 * Defines the providers of the supplier order and customer request repositories, and adds both to
 * the list of repositories that an area registration passes in.
 */
#include "providers/purchasing/purchasing_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/purchasing/firestore_customer_request_repository.h"
#include "repositories/purchasing/firestore_supplier_order_repository.h"

namespace ravelin {

// A const at namespace scope is local to its file by default; the extern declarations in the
// included header make these two visible elsewhere.
const state::Provider<std::shared_ptr<FirestoreSupplierOrderRepository>> supplierOrderRepositoryProvider =
    repositoryProvider<FirestoreSupplierOrderRepository>("supplierOrderRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreCustomerRequestRepository>> customerRequestRepositoryProvider =
    repositoryProvider<FirestoreCustomerRequestRepository>("customerRequestRepositoryProvider");

void addPurchasingRepositories(AreaRepositories& repositories)
{
    repositories.add(supplierOrderRepositoryProvider);
    repositories.add(customerRequestRepositoryProvider);
}

} // namespace ravelin
