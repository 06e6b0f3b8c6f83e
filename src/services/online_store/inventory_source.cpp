/*
 * Passes stock and price writes on to the store's two API clients, and makes the source that does
 * so. Each coroutine first copies the client's shared pointer into its own frame and does not
 * touch the source again, so the client outlives the wait even if the source is destroyed
 * meanwhile. Failures of a client reach the caller through the co_await.
 */
#include "services/online_store/inventory_source.h"

#include "platform/error.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_inventory_api.h"

namespace ravelin {

QCoro::Task<> ShopifyInventorySource::adjustDeltas(
    QList<StockDelta> deltas, QString reference, QString reason, QString idempotencyKey)
{
    std::shared_ptr<ShopifyInventoryApi> inventory = inventory_;
    // The client takes the reason before the reference, the reverse of this interface. Both are
    // strings, so the compiler would not notice a swap.
    co_await inventory->adjustInventoryDeltas(
        std::move(deltas), std::move(reason), std::move(reference), std::move(idempotencyKey));
}

QCoro::Task<QJsonObject> ShopifyInventorySource::prepareAdjustment(QList<StockDelta> deltas, QString reference, QString reason)
{
    std::shared_ptr<ShopifyInventoryApi> inventory = inventory_;
    // Reason and reference change places here too.
    co_return co_await inventory->prepareAdjustment(std::move(deltas), std::move(reason), std::move(reference));
}

QCoro::Task<> ShopifyInventorySource::sendAdjustment(QJsonObject prepared, QString idempotencyKey)
{
    std::shared_ptr<ShopifyInventoryApi> inventory = inventory_;
    co_await inventory->sendAdjustment(std::move(prepared), std::move(idempotencyKey));
}

QCoro::Task<> ShopifyInventorySource::updateVariantPrices(QList<PriceUpdate> updates)
{
    std::shared_ptr<ShopifyCatalogueApi> catalogue = catalogue_;
    co_await catalogue->updateVariantPrices(std::move(updates));
}

QCoro::Task<> ShopifyInventorySource::updateItemCost(QString inventoryItemId, double unitCost)
{
    std::shared_ptr<ShopifyCatalogueApi> catalogue = catalogue_;
    co_await catalogue->updateInventoryItemCost(std::move(inventoryItemId), unitCost);
}

// The setting is checked before the clients, so an unsupported source throws even when both are
// null.
std::shared_ptr<InventorySource> makeInventorySource(
    StockSource source, std::shared_ptr<ShopifyInventoryApi> inventory, std::shared_ptr<ShopifyCatalogueApi> catalogue)
{
    if (source != StockSource::shopify)
        throw Error(QStringLiteral("App-managed stock is not yet available. Set stock source to Shopify."));
    // The source's methods use both clients unchecked, so one missing is enough to give none;
    // callers must test for null.
    if (!inventory || !catalogue)
        return nullptr;
    return std::make_shared<ShopifyInventorySource>(std::move(inventory), std::move(catalogue));
}

} // namespace ravelin
