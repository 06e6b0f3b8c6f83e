/*
 * Builds the customers API around the current store client, or gives null when there is no client.
 * The client is watched, so a changed client leads to a new API object.
 */
#include "providers/orders/shopify_customers_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/orders/shopify_customers_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyCustomersApi>> shopifyCustomersApiProvider(
    QStringLiteral("shopifyCustomersApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyCustomersApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        return client ? std::make_shared<ShopifyCustomersApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
