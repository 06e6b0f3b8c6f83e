/*
 * Builds the draft orders service over the current store client. The client is watched, so another
 * client gives another service, and no client gives a null pointer that callers must test for.
 */
#include "providers/bar/shopify_draft_orders_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/bar/shopify_draft_orders_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyDraftOrdersApi>> shopifyDraftOrdersApiProvider(
    QStringLiteral("shopifyDraftOrdersApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyDraftOrdersApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        return client ? std::make_shared<ShopifyDraftOrdersApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
