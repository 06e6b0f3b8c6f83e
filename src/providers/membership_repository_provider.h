#pragma once

#include "state/provider.h"

#include <memory>

namespace ravelin {

class FirestoreMembershipRepository;

// The accounts' memberships, for the current document store.
extern const state::Provider<std::shared_ptr<FirestoreMembershipRepository>> membershipRepositoryProvider;

} // namespace ravelin
