#include "providers/online_store/shopify_inventory_api_provider.h"

#include "platform/detached_task.h"
#include "providers/online_store/products_provider.h"
#include "providers/online_store/shopify_client_provider.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

const state::Provider<std::shared_ptr<ShopifyInventoryApi>> shopifyInventoryApiProvider(
    QStringLiteral("shopifyInventoryApiProvider"), [](state::Ref& ref) -> std::shared_ptr<ShopifyInventoryApi> {
        std::shared_ptr<ShopifyClient> client = ref.watch(shopifyClientProvider);
        if (!client)
            return nullptr;
        // What a transfer or a correction made on this device leaves in the store is in
        // the cached catalogue at once, for every screen that shows stock.
        const QPointer<state::ProviderContainer> container(&ref.container());
        return std::make_shared<ShopifyInventoryApi>(std::move(client), [container](const QList<StockLevelToSet>& levels) {
            if (container)
                platform::startDetached(
                    container->notifier(productsProvider).updateStockLocally(levels), QStringLiteral("stock-levels"));
        });
    });

} // namespace ravelin
