#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreAdventRepository;
class FirestorePriceAuditRepository;
class FirestorePriceLabelRepository;

// The pricing area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestorePriceLabelRepository>> priceLabelRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePriceAuditRepository>> priceAuditRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreAdventRepository>> adventRepositoryProvider;

// Adds each of them to the areas' repositories.
void addPricingRepositories(AreaRepositories& repositories);

} // namespace ravelin
