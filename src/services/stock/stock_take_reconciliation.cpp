/*
 * Works out the quantity each counted item comes to once the sales made after its count are taken
 * off. reconcileWithSales() reads the stock and the sales, reconcile() does the arithmetic without
 * any request, and corrections() turns the result into stock corrections. The available quantity
 * read at the start travels through all of it as the figure each correction expects.
 */
#include "services/stock/stock_take_reconciliation.h"

#include "services/online_store/shopify_inventory_api.h"
#include "services/stock/stock_take_errors.h"

#include <QHash>

#include <algorithm>

namespace ravelin {

QMap<QString, qint64> StockTakeReconciliation::soldQuantities() const
{
    QMap<QString, qint64> sold;
    // A variant listed twice keeps the figure of its last item.
    for (const ReconciledItem& item : items)
        sold.insert(item.variantId, item.sold);
    return sold;
}

QMap<QString, qint64> StockTakeReconciliation::finalQuantities() const
{
    QMap<QString, qint64> finals;
    for (const ReconciledItem& item : items)
        finals.insert(item.variantId, item.finalQty);
    return finals;
}

QList<StockCorrection> StockTakeReconciliation::corrections(const QMap<QString, qint64>& finalQtys) const
{
    QList<StockCorrection> out;
    out.reserve(items.size());
    // A quantity from the map is used as given, without the clamp reconcile() applies.
    for (const ReconciledItem& item : items)
        out.append({item.variantId, finalQtys.value(item.variantId, item.finalQty), item.available});
    return out;
}

std::optional<QDateTime> salesCutOff(const QList<StockTakeItem>& items)
{
    std::optional<QDateTime> earliest;
    for (const StockTakeItem& item : items) {
        if (item.countedAt && (!earliest || *item.countedAt < *earliest))
            earliest = item.countedAt;
    }
    return earliest;
}

StockTakeReconciliation reconcile(
    const QList<StockTakeItem>& items, const QList<VariantSale>& sales, const QMap<QString, qint64>& available)
{
    // Holds pointers into sales, which stays unchanged for the whole call, so no sale is copied.
    QHash<QString, QList<const VariantSale*>> byVariant;
    for (const VariantSale& sale : sales)
        byVariant[sale.variantId].append(&sale);
    StockTakeReconciliation reconciliation;
    reconciliation.items.reserve(items.size());
    for (const StockTakeItem& item : items) {
        ReconciledItem out;
        out.variantId = item.variantId;
        out.counted = item.countedQty.value_or(0);
        if (item.countedAt) {
            for (const VariantSale* sale : byVariant.value(item.variantId)) {
                // Sales are read from the earliest count on, so each is checked against its own
                // item: with one item counted at 10:00 and another at 10:30, a 10:15 sale of the
                // second is left out, as it came before that count.
                if (sale->soldAt > *item.countedAt)
                    out.sold += sale->quantity;
            }
        }
        // 12 counted and 3 sold gives 9; 2 counted and 5 sold gives 0, not -3.
        out.finalQty = std::clamp<qint64>(out.counted - out.sold, 0, StockTakeReconciliation::kMostFinal);
        if (const auto it = available.constFind(item.variantId); it != available.constEnd())
            out.available = *it;
        reconciliation.items.append(std::move(out));
    }
    return reconciliation;
}

QCoro::Task<StockTakeReconciliation> reconcileWithSales(std::shared_ptr<ShopifyInventoryApi> inventory,
    std::shared_ptr<ShopifyOrdersApi> orders, QList<StockTakeItem> items, QString locationId)
{
    if (!inventory || !orders)
        throw StockTakeError(StockTakeError::kNoOnlineStore);
    QStringList variantIds;
    for (const StockTakeItem& item : items)
        variantIds.append(item.variantId);
    const QMap<QString, qint64> available = co_await inventory->getVariantStockAtLocation(variantIds, locationId);
    QList<VariantSale> sales;
    if (const std::optional<QDateTime> since = salesCutOff(items))
        sales = co_await orders->getVariantSalesSince(variantIds, locationId, *since);
    co_return reconcile(items, sales, available);
}

} // namespace ravelin
