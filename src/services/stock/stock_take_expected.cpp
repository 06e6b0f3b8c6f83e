/*
 * Replaces the items' quantities with the store's current ones, through one call for all the
 * items.
 */
#include "services/stock/stock_take_expected.h"

#include "platform/error.h"
#include "services/online_store/shopify_inventory_api.h"

namespace ravelin {

QCoro::Task<QList<StockTakeItem>> withExpectedFromStore(
    std::shared_ptr<ShopifyInventoryApi> inventory, QList<StockTakeItem> items, QString locationId)
{
    // Without an inventory API the items come back unchanged rather than failing.
    if (!inventory || items.isEmpty())
        co_return items;
    QStringList variantIds;
    variantIds.reserve(items.size());
    for (const StockTakeItem& item : items)
        variantIds.append(item.variantId);
    QMap<QString, qint64> available;
    try {
        available = co_await inventory->getVariantStockAtLocation(variantIds, locationId);
    } catch (...) {
        throw Error(QStringLiteral("The stock to count against could not be read from the online store: ")
            + errorMessage(std::current_exception()));
    }
    for (StockTakeItem& item : items) {
        const auto now = available.constFind(item.variantId);
        if (now == available.cend())
            continue;
        // Runs before expectedQty is overwritten, as it needs the old figure: with 5 expected, 7
        // on hand and 3 now available, on hand becomes 7 + (3 - 5) = 5 and expected 3.
        item.onHandQty += *now - item.expectedQty;
        item.expectedQty = *now;
    }
    co_return items;
}

} // namespace ravelin
