#include "providers/online_store/shopify_inventory_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyInventoryApi>> shopifyInventoryApiProvider(
    QStringLiteral("shopifyInventoryApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyInventoryApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        return client ? std::make_shared<ShopifyInventoryApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
