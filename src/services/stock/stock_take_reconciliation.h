#pragma once

#include "models/stock/stock_correction.h"
#include "models/stock/stock_take_item.h"
#include "services/orders/shopify_orders_api.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

class ShopifyInventoryApi;

// One counted item set against the sales made since its count.
struct ReconciledItem {
    QString variantId;
    qint64 counted = 0; // the count, 0 without one
    qint64 sold = 0; // units sold at the location after the item's own count
    qint64 finalQty = 0; // counted less sold, held to 0..99999
    // The online store's available quantity there when reconciled; none when the item
    // is not stocked at the location.
    std::optional<qint64> available;

    bool operator==(const ReconciledItem&) const = default;
};

// Counts reduced by the sales made since counting, ready to become corrections.
struct StockTakeReconciliation {
    static constexpr qint64 kMostFinal = 99'999;

    QList<ReconciledItem> items; // in the order of the items given

    bool operator==(const StockTakeReconciliation&) const = default;

    QMap<QString, qint64> soldQuantities() const;
    QMap<QString, qint64> finalQuantities() const;
    // A correction for each reconciled item, at the quantity the map gives it (its own
    // final quantity when the map has none), expecting the available quantity read at
    // reconciliation, so that a sale since then fails it instead of being overwritten.
    QList<StockCorrection> corrections(const QMap<QString, qint64>& finalQtys = {}) const;
};

// The earliest count time of the items; none when no item has one.
std::optional<QDateTime> salesCutOff(const QList<StockTakeItem>& items);

// Each item's count less the units of its variant sold after that item's own
// countedAt (none for an item without a count time).
StockTakeReconciliation reconcile(
    const QList<StockTakeItem>& items, const QList<VariantSale>& sales, const QMap<QString, qint64>& available);

// Reads the available quantities of the items at the location, then, when any item has
// a count time, the sales since the earliest one (one request for all of them), and
// reconciles. The available quantities are read first, so that a sale in between is
// caught by the corrections' expected quantities rather than missed. Fails with
// "Shopify service not available" without the online store.
QCoro::Task<StockTakeReconciliation> reconcileWithSales(std::shared_ptr<ShopifyInventoryApi> inventory,
    std::shared_ptr<ShopifyOrdersApi> orders, QList<StockTakeItem> items, QString locationId);

} // namespace ravelin
