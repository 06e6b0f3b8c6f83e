/*
 * Turns the saved connection settings into a client, and builds a new one when the settings or the
 * transport change.
 */
#include "providers/online_store/shopify_client_provider.h"

#include "providers/config_provider.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "services/online_store/shopify_client.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyClient>> shopifyClientProvider(
    QStringLiteral("shopifyClientProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyClient> {
        const auto config = ref.watch(configProvider);
        // Two layers: the load state first, then the optional inside it, which can be empty after
        // a good load. The double dereference below relies on both.
        if (!config.isData() || !config.valueOrNull()->has_value())
            return nullptr;
        const AppCredentials& credentials = **config.valueOrNull();
        if (!credentials.isConfigured())
            return nullptr;
        // Watched only on this path, so without usable settings the transport is no dependency.
        return std::make_shared<ShopifyClient>(
            credentials.storeUrl, credentials.accessToken, ShopifyClient::kApiVersion, ref.watch(shopifyTransportProvider));
    });

} // namespace ravelin
