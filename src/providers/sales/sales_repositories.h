#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreDismissedAlertsRepository;
class FirestorePaymentRatesRepository;

// The sales area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreDismissedAlertsRepository>> dismissedAlertsRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestorePaymentRatesRepository>> paymentRatesRepositoryProvider;

// Adds each of them to the areas' repositories.
void addSalesRepositories(AreaRepositories& repositories);

} // namespace ravelin
