/*
 * Gives the store's locations and the stock source that fits the accounting settings. Both follow
 * the Shopify clients through watches, so connecting or changing the store rebuilds them. The
 * stock source also depends on the one settings field that stockSourceProvider picks out.
 */
#include "providers/online_store/inventory_providers.h"

#include "providers/accounting_config_provider.h"
#include "providers/online_store/shopify_catalogue_api_provider.h"
#include "providers/online_store/shopify_inventory_api_provider.h"
#include "services/online_store/inventory_source.h"
#include "services/online_store/shopify_inventory_api.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<LocationsNotifier> locationsProvider(QStringLiteral("locationsProvider"));

QCoro::Task<QList<ShopifyLocation>> LocationsNotifier::load(state::Ref& ref)
{
    // The local shared pointer keeps this client alive until the request ends, even if the
    // provider has replaced it meanwhile.
    const std::shared_ptr<ShopifyInventoryApi> inventory = ref.watch(shopifyInventoryApiProvider);
    if (!inventory)
        co_return QList<ShopifyLocation>();
    co_return co_await inventory->getLocations();
}

const state::Provider<StockSource> stockSourceProvider(QStringLiteral("stockSourceProvider"),
    [](state::Ref& ref) { return ref.watch(accountingConfigProvider).config.stockSource; });

const state::Provider<std::shared_ptr<InventorySource>> inventorySourceProvider(
    QStringLiteral("inventorySourceProvider"), [](state::Ref& ref) {
        const StockSource source = ref.watch(stockSourceProvider);
        // Either client may be null here; the choice of source and its failure are left to
        // makeInventorySource.
        return makeInventorySource(source, ref.watch(shopifyInventoryApiProvider), ref.watch(shopifyCatalogueApiProvider));
    });

} // namespace ravelin
