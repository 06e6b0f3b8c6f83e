/*
 * Builds stock take items and a session with fixed times, so report tests get the same result on
 * every run and need to state only the quantities, status and scan time they care about.
 */
#pragma once

#include "models/stock/stock_take_items.h"
#include "models/stock/stock_take_session.h"

namespace ravelin::test {

// An item of the report: counted (or not) against its expected quantity, applied or not.
inline StockTakeItem reportItem(const QString& id, qint64 expected, std::optional<qint64> counted,
    StockTakeItemStatus status, bool applied = false, std::optional<QDateTime> countedAt = std::nullopt)
{
    StockTakeItem item;
    item.variantId = QStringLiteral("gid://shopify/ProductVariant/") + id;
    item.productId = QStringLiteral("gid://shopify/Product/") + id;
    // The prefix is 8 characters long, and the report tests cut exactly that many to get the short
    // id back.
    item.productTitle = QStringLiteral("Product ") + id;
    item.variantTitle = QStringLiteral("Default Title");
    item.sku = QStringLiteral("SKU-") + id;
    item.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/") + id;
    item.expectedQty = expected;
    item.onHandQty = expected;
    item.countedQty = counted;
    item.status = status;
    item.correctionApplied = applied;
    item.countedAt = countedAt;
    item.updatedAt = QDateTime(QDate(2025, 3, 3), QTime(12, 0));
    return item;
}

// Starts as a full count without a filter; tests change the type and filter on the returned copy.
inline StockTakeSession reportSession(QString locationName = QStringLiteral("Shop Floor"))
{
    StockTakeSession session = StockTakeSession::create({}, QStringLiteral("gid://shopify/Location/1"),
        std::move(locationName), 0, StockTakeType::full, QDateTime(QDate(2025, 3, 3), QTime(9, 30)));
    return session;
}

} // namespace ravelin::test
