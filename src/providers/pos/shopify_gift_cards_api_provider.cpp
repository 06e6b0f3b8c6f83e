/*
 * Builds the gift card API over the current Shopify client and builds it anew when that client
 * changes; without a client it gives a null pointer, which callers must check for.
 */
#include "providers/pos/shopify_gift_cards_api_provider.h"

#include "providers/online_store/shopify_client_provider.h"
#include "services/pos/shopify_gift_cards_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyGiftCardsApi>> shopifyGiftCardsApiProvider(
    QStringLiteral("shopifyGiftCardsApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyGiftCardsApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        return client ? std::make_shared<ShopifyGiftCardsApi>(std::move(client)) : nullptr;
    });

} // namespace ravelin
