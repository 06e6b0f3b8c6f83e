#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreEmailOutboxRepository;

// The documents area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreEmailOutboxRepository>> emailOutboxRepositoryProvider;

// Adds each of them to the areas' repositories.
void addDocumentsRepositories(AreaRepositories& repositories);

} // namespace ravelin
