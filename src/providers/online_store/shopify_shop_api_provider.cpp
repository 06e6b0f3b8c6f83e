/*
 * Gives the shop API for the saved connection; ShopConnectionCheck builds its own instead, from an
 * address and token not yet saved.
 */
#include "providers/online_store/shopify_shop_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/online_store/shopify_shop_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyShopApi>> shopifyShopApiProvider(
    QStringLiteral("shopifyShopApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyShopApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        // The API shares ownership of the client it was built with.
        return client ? std::make_shared<ShopifyShopApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
