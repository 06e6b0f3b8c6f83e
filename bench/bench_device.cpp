/*
 * Builds the provider overrides a bench hands to its container, pairing each provider with a value
 * that is kept under the home folder, held in memory or passed in by the caller.
 */
#include "bench_device.h"

#include "platform/auth/embedded_auth_service.h"
#include "platform/document_store/local_document_store.h"
#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/auth_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"

namespace bench {

using namespace ravelin;

// The boxes go in as a plain pointer and the files lie in a folder that QTemporaryDir removes by
// default when destroyed, so both arguments must outlive the container that takes these overrides.
std::vector<state::ProviderOverride> signedInDevice(
    const QTemporaryDir& home, platform::BoxStore& boxes, const QString& storeId, std::shared_ptr<platform::DocumentStore> store)
{
    if (!store)
        store = std::make_shared<platform::LocalDocumentStore>(home.filePath("store.sqlite"));
    // The spelled-out template arguments convert pointers to concrete classes into the interface
    // pointers named there. The Shopify client is an empty pointer, so its readers get null.
    return {
        state::overrideWithValue(preferencesProvider, std::make_shared<platform::Preferences>(home.filePath("prefs.ini"))),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue(documentStoreProvider, std::move(store)),
        state::overrideWithValue(boxStoreProvider, &boxes),
        state::overrideWithValue(storeIdProvider, storeId),
        state::overrideWithValue(listenerStoreIdProvider, storeId),
        state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
            std::make_shared<platform::EmbeddedAuthService>(home.filePath("auth.sqlite"), "bench-device")),
        state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>()),
    };
}

} // namespace bench
