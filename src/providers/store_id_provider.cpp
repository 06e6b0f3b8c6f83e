/*
 * Derives the store id from the connection settings, and from it a second id that is empty unless
 * the user is logged in.
 */
#include "providers/store_id_provider.h"

#include "providers/auth_provider.h"
#include "providers/config_provider.h"
#include "repositories/firestore_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<QString> storeIdProvider(QStringLiteral("storeIdProvider"), [](state::Ref& ref) {
    const auto config = ref.watch(configProvider);
    const auto* credentials = config.valueOrNull();
    // An error gives the empty id even if a value is present beside it.
    if (config.hasError() || !credentials || !credentials->has_value() || !(*credentials)->isConfigured())
        return QString();
    return FirestoreRepository::sanitiseStoreId((*credentials)->storeUrl);
});

const state::Provider<QString> listenerStoreIdProvider(QStringLiteral("listenerStoreIdProvider"), [](state::Ref& ref) {
    // Returns before storeIdProvider is watched, so a signed-out build depends on the sign-in
    // state alone.
    if (ref.watch(authNotifierProvider) != AuthStatus::loggedIn)
        return QString();
    return ref.watch(storeIdProvider);
});

} // namespace ravelin
