#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreLoyaltyRepository;
class FirestorePosLiveRepository;
class FirestorePosSettlementRepository;

// The pos area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreLoyaltyRepository>> loyaltyRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePosSettlementRepository>> posSettlementRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePosLiveRepository>> posLiveRepositoryProvider;

// Adds each of them to the areas' repositories.
void addPosRepositories(AreaRepositories& repositories);

} // namespace ravelin
