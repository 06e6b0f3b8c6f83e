#pragma once

#include "state/provider_container.h"

#include <QString>

#include <memory>

namespace ravelin {

class FirestoreAppRoleRepository;
class FirestoreAppUserRepository;

// The current store id, from the connection settings' store URL; empty while they
// are loading, failed, absent or lack the URL or the token. A reload keeps the id.
extern const state::Provider<QString> storeIdProvider;
// The store id while signed in, else empty: live lists that must stop at sign-out
// watch this one.
extern const state::Provider<QString> listenerStoreIdProvider;

// The store id recorded on the signed-in account (its `users` document's `storeId`),
// falling back to the device's store id. Never fails.
QCoro::Task<QString> resolveAuthoritativeStoreId(state::ProviderContainer& container);

extern const state::Provider<std::shared_ptr<FirestoreAppUserRepository>> appUserRepositoryProvider;
extern const state::Provider<std::shared_ptr<FirestoreAppRoleRepository>> appRoleRepositoryProvider;

} // namespace ravelin
