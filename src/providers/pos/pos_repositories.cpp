/*
 * Defines the pos area's repository providers through one shared helper and enters them in the
 * areas' collection. Callers reach a repository through its provider, as the sale road does when
 * it reads a loyalty account.
 */
#include "providers/pos/pos_repositories.h"

#include "providers/area_repositories.h"
#include "providers/repository_provider.h"
#include "repositories/pos/firestore_loyalty_repository.h"
#include "repositories/pos/firestore_pos_live_repository.h"
#include "repositories/pos/firestore_pos_settlement_repository.h"

namespace ravelin {

const state::Provider<std::shared_ptr<FirestoreLoyaltyRepository>> loyaltyRepositoryProvider =
    repositoryProvider<FirestoreLoyaltyRepository>("loyaltyRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePosSettlementRepository>> posSettlementRepositoryProvider =
    repositoryProvider<FirestorePosSettlementRepository>("posSettlementRepositoryProvider");
const state::Provider<std::shared_ptr<FirestorePosLiveRepository>> posLiveRepositoryProvider =
    repositoryProvider<FirestorePosLiveRepository>("posLiveRepositoryProvider");

void addPosRepositories(AreaRepositories& repositories)
{
    // A provider defined above but not added here could still be read, yet the areas' collection
    // would not know of it.
    repositories.add(loyaltyRepositoryProvider);
    repositories.add(posSettlementRepositoryProvider);
    repositories.add(posLiveRepositoryProvider);
}

} // namespace ravelin
