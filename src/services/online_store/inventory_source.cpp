#include "services/online_store/inventory_source.h"

#include "platform/error.h"
#include "services/online_store/shopify_service.h"

namespace ravelin {

QCoro::Task<> ShopifyInventorySource::adjustDeltas(QList<StockDelta> deltas, QString reference, QString reason)
{
    std::shared_ptr<ShopifyService> service = service_;
    co_await service->adjustInventoryDeltas(std::move(deltas), std::move(reason), std::move(reference));
}

QCoro::Task<> ShopifyInventorySource::updateVariantPrices(QList<PriceUpdate> updates)
{
    std::shared_ptr<ShopifyService> service = service_;
    co_await service->updateVariantPrices(std::move(updates));
}

QCoro::Task<> ShopifyInventorySource::updateItemCost(QString inventoryItemId, double unitCost)
{
    std::shared_ptr<ShopifyService> service = service_;
    co_await service->updateInventoryItemCost(std::move(inventoryItemId), unitCost);
}

std::shared_ptr<InventorySource> makeInventorySource(StockSource source, std::shared_ptr<ShopifyService> service)
{
    if (source != StockSource::shopify)
        throw Error(QStringLiteral("App-managed stock is not yet available. Set stock source to Shopify."));
    if (!service)
        return nullptr;
    return std::make_shared<ShopifyInventorySource>(std::move(service));
}

} // namespace ravelin
