/*
 * Defines the providers of the two accounting repositories and enters them in the areas'
 * collection.
 */
#include "providers/accounting/accounting_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/accounting/firestore_hmrc_config_repository.h"
#include "repositories/accounting/firestore_vat_returns_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreVatReturnsRepository>> vatReturnsRepositoryProvider =
    repositoryProvider<FirestoreVatReturnsRepository>("vatReturnsRepositoryProvider");
const state::Provider<std::shared_ptr<FirestoreHmrcConfigRepository>> hmrcConfigRepositoryProvider =
    repositoryProvider<FirestoreHmrcConfigRepository>("hmrcConfigRepositoryProvider");

// Both registerAccountingArea and registerAccountingLogic come through here, so a further
// repository needs its provider defined above and one more add below to reach both.
void addAccountingRepositories(AreaRepositories& repositories)
{
    repositories.add(vatReturnsRepositoryProvider);
    repositories.add(hmrcConfigRepositoryProvider);
}

} // namespace ravelin
