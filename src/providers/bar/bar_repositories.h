#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreBarMenuConfigRepository;
class FirestoreBarTabSyncRepository;
class FirestoreBarTabWriteOffRepository;

// The bar area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreBarTabSyncRepository>> barTabSyncRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreBarTabWriteOffRepository>> barTabWriteOffRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreBarMenuConfigRepository>> barMenuConfigRepositoryProvider;

// Adds each of them to the areas' repositories.
void addBarRepositories(AreaRepositories& repositories);

} // namespace ravelin
