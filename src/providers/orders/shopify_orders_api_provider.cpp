/*
 * Builds the orders API around the current store client, or gives null when there is no client.
 * Those who watch it get a new object after the client changes.
 */
#include "providers/orders/shopify_orders_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyOrdersApi>> shopifyOrdersApiProvider(
    QStringLiteral("shopifyOrdersApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyOrdersApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        return client ? std::make_shared<ShopifyOrdersApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
