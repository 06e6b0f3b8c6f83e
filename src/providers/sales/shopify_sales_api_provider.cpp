/*
 * Builds the sales reports client on top of the current store client, and yields null while there
 * is no store client.
 */
#include "providers/sales/shopify_sales_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/sales/shopify_sales_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifySalesApi>> shopifySalesApiProvider(
    QStringLiteral("shopifySalesApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifySalesApi> {
        // Watched, not just read, so a changed store client gives a new reports client.
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        return client ? std::make_shared<ShopifySalesApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
