/*
 * Stores and restores one item of a stock take and decides whether it still needs work. The status
 * names in one table serve the stored map and the text form alike. fromMap repairs a negative
 * count and falls back to pending for the status, and isOpen then judges the item from its status,
 * its discrepancy and whether the correction was applied.
 */
#include "models/stock/stock_take_item.h"

#include "models/stored_fields.h"

#include <array>

namespace ravelin {

namespace {
// Listed in the order pending, counted, skipped; the same table is used for writing and reading,
// so renaming an entry would leave stored items with a name that is no longer found.
constexpr std::array<const char*, 3> kItemStatusNames{"pending", "counted", "skipped"};
}

QString storedName(StockTakeItemStatus status) { return stored::enumName(status, kItemStatusNames); }
// Puts the type's name in front of the stored one, as in "StockTakeItemStatus.counted".
QString textForm(StockTakeItemStatus status) { return QStringLiteral("StockTakeItemStatus.") + storedName(status); }

// Keeps what follows the last slash: "a/b/42" gives "42", and an id without a slash is returned
// whole.
QString StockTakeItem::docIdOf(const QString& variantId)
{
    const qsizetype slash = variantId.lastIndexOf(u'/');
    return slash < 0 ? variantId : variantId.mid(slash + 1);
}

// A skipped item is closed, and so is one counted without a discrepancy. A counted item with a
// discrepancy stays open until correctionApplied is set.
bool StockTakeItem::isOpen() const
{
    if (status == StockTakeItemStatus::pending)
        return true;
    return status == StockTakeItemStatus::counted && hasDiscrepancy() && !correctionApplied;
}

QVariantMap StockTakeItem::toMap() const
{
    QVariantMap map{{kVariantId, variantId}, {kProductId, productId}, {kProductTitle, productTitle},
        {kVariantTitle, variantTitle}, {kInventoryItemId, inventoryItemId}, {kExpectedQty, expectedQty},
        {kOnHandQty, onHandQty}, {kStatus, storedName(status)}, {kCorrectionApplied, correctionApplied},
        {kUpdatedAt, stored::isoText(updatedAt)}};
    stored::putText(map, kSku, sku);
    stored::putText(map, kBarcode, barcode);
    stored::putPounds(map, kRetailPrice, retailPrice);
    stored::putPounds(map, kUnitCost, unitCost);
    // An item not yet counted gets no countedQty key, which keeps it distinct from one counted as
    // 0.
    if (countedQty)
        map.insert(kCountedQty, *countedQty);
    stored::putDateTime(map, kCountedAt, countedAt);
    stored::putText(map, kCountedByDevice, countedByDevice);
    stored::putDateTime(map, kCorrectionAppliedAt, correctionAppliedAt);
    return map;
}

StockTakeItem StockTakeItem::fromMap(const QVariantMap& map)
{
    StockTakeItem item;
    // The ids, titles, expected quantity and update time go through the required readers; the
    // other fields may be absent.
    item.variantId = stored::requiredText(map, kVariantId);
    item.productId = stored::requiredText(map, kProductId);
    item.productTitle = stored::requiredText(map, kProductTitle);
    item.variantTitle = stored::requiredText(map, kVariantTitle);
    item.sku = stored::optionalText(map, kSku);
    item.barcode = stored::optionalText(map, kBarcode);
    item.inventoryItemId = stored::requiredText(map, kInventoryItemId);
    item.expectedQty = stored::requiredWhole(map, kExpectedQty);
    item.onHandQty = stored::whole(map, kOnHandQty);
    item.retailPrice = stored::optionalPounds(map, kRetailPrice);
    item.unitCost = stored::optionalPounds(map, kUnitCost);
    item.countedQty = stored::optionalWhole(map, kCountedQty);
    // A minus on one device after a put-back on another can leave the stored count
    // below 0; nothing counted is less than nothing.
    if (item.countedQty && *item.countedQty < 0)
        item.countedQty = 0;
    // With pending as the fallback, an item whose status is missing counts as open in isOpen and
    // is not passed over.
    item.status = stored::enumValue(map, kStatus, kItemStatusNames, StockTakeItemStatus::pending);
    item.countedAt = stored::optionalDateTime(map, kCountedAt);
    item.countedByDevice = stored::optionalText(map, kCountedByDevice);
    // Without a stored flag the correction counts as not applied, so a counted discrepancy stays
    // open.
    item.correctionApplied = stored::flag(map, kCorrectionApplied, false);
    item.correctionAppliedAt = stored::optionalDateTime(map, kCorrectionAppliedAt);
    item.updatedAt = stored::requiredDateTime(map, kUpdatedAt);
    return item;
}

} // namespace ravelin
