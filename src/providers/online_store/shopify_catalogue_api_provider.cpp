/*
 * Ties the catalogue API to the current client: watching the client provider makes a new API
 * object whenever the client is replaced.
 */
#include "providers/online_store/shopify_catalogue_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyCatalogueApi>> shopifyCatalogueApiProvider(
    QStringLiteral("shopifyCatalogueApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyCatalogueApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        // Null without a client, so a reader tests the pointer first.
        return client ? std::make_shared<ShopifyCatalogueApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
