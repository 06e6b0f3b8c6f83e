#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreHmrcConfigRepository;
class FirestoreVatReturnsRepository;

// The accounting area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreVatReturnsRepository>> vatReturnsRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreHmrcConfigRepository>> hmrcConfigRepositoryProvider;

// Adds each of them to the areas' repositories.
void addAccountingRepositories(AreaRepositories& repositories);

} // namespace ravelin
