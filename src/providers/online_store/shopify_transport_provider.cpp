/*
 * Derives where the store client and the sign-in connect from one deployment setting; the sign-in
 * reads the client's address, so the two cannot point at different stores.
 */
#include "providers/online_store/shopify_transport_provider.h"

#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<ShopifyTransport> shopifyTransportProvider(
    QStringLiteral("shopifyTransportProvider"), [](state::Ref& ref) {
        ShopifyTransport transport;
        const QString base = ref.watch(deploymentSettingsProvider).shopifyBaseUrl;
        // An empty setting leaves the address that ShopifyTransport starts with.
        if (!base.isEmpty())
            transport.baseUrl = QUrl(base);
        return transport;
    });

const state::Provider<OAuthOptions> shopifyOAuthOptionsProvider(
    QStringLiteral("shopifyOAuthOptionsProvider"), [](state::Ref& ref) {
        OAuthOptions options;
        options.storeBaseUrl = ref.watch(shopifyTransportProvider).baseUrl;
        return options;
    });

} // namespace ravelin
