/*
 * Builds the payouts API over the watched client, so one made for earlier connection settings is
 * replaced along with its client.
 */
#include "providers/online_store/shopify_payouts_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/online_store/shopify_payouts_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyPayoutsApi>> shopifyPayoutsApiProvider(
    QStringLiteral("shopifyPayoutsApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyPayoutsApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        // The pointer is tested before it is moved from; null passes through as null.
        return client ? std::make_shared<ShopifyPayoutsApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
