#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class AreaRepositories;
class FirestoreAppRoleRepository;
class FirestoreAppUserRepository;

// The accounts area's store repositories, each built for the current store id and kept
// alive; a new store id gives each a new instance.
extern const state::Provider<std::shared_ptr<FirestoreAppUserRepository>> appUserRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreAppRoleRepository>> appRoleRepositoryProvider;

// Adds each of them to the areas' repositories.
void addAccountsRepositories(AreaRepositories& repositories);

} // namespace ravelin
