/*
 * Builds the items of a stock take from a catalogue. sessionItems() and spotCheckItems() each walk
 * the products and their variants, choose by status, filter or quantity, and pass the chosen ones
 * to makeStockTakeItem(). All three find a variant's quantities through levelAt(), so an item's
 * figures come from the same level its choice was made on.
 */
#include "services/stock/stock_take_item_rules.h"

#include <QRandomGenerator>

#include <algorithm>
#include <random>

namespace ravelin {

namespace {

// Null when the variant has no level at the location, which callers must tell apart from a level
// of 0. The pointer reaches into the variant and lasts only as long as its levels do.
const InventoryLevel* levelAt(const ProductVariant& variant, const QString& locationId)
{
    for (const InventoryLevel& level : variant.inventoryLevels) {
        if (level.locationId == locationId)
            return &level;
    }
    return nullptr;
}

bool statusLetIn(const QString& status, StockTakeProductStatuses statuses)
{
    const QString lower = status.toLower();
    if (lower == QLatin1String("active"))
        return true;
    if (lower == QLatin1String("draft"))
        return statuses.draft;
    if (lower == QLatin1String("archived"))
        return statuses.archived;
    return statuses.unlisted;
}

bool filterLetsIn(const StockTakeFilter& filter, const ShopifyProduct& product)
{
    // An unset field lets every product through; those set must all match.
    if (filter.productType && product.productType != filter.productType)
        return false;
    if (filter.vendor && product.vendor != filter.vendor)
        return false;
    return !filter.tag || product.tags.contains(*filter.tag);
}

} // namespace

StockTakeItem makeStockTakeItem(
    const ShopifyProduct& product, const ProductVariant& variant, const QString& locationId, const QDateTime& madeAt)
{
    StockTakeItem item;
    const InventoryLevel* level = levelAt(variant, locationId);
    item.variantId = variant.id;
    item.productId = product.id;
    item.productTitle = product.title;
    item.variantTitle = variant.title;
    item.sku = variant.sku;
    item.barcode = variant.barcode;
    item.inventoryItemId = variant.inventoryItemId;
    item.expectedQty = level ? level->available : 0;
    item.onHandQty = level ? level->onHand : item.expectedQty;
    bool isNumber = false;
    const double price = variant.price.toDouble(&isNumber);
    if (isNumber)
        item.retailPrice = price;
    item.unitCost = variant.unitCost;
    item.updatedAt = madeAt;
    return item;
}

QList<StockTakeItem> sessionItems(const Catalogue& catalogue, StockTakeType type, const StockTakeFilter& filter,
    const QString& locationId, StockTakeProductStatuses statuses, const QDateTime& madeAt)
{
    QList<StockTakeItem> items;
    if (type != StockTakeType::full && type != StockTakeType::partial)
        return items;
    for (const ProductRecord& product : catalogue) {
        if (!statusLetIn(product->status, statuses))
            continue;
        if (type == StockTakeType::partial && !filterLetsIn(filter, *product))
            continue;
        for (const ProductVariant& variant : product->variants) {
            const InventoryLevel* level = levelAt(variant, locationId);
            // A variant with no level stays in, with 0 expected; at -1 available it is left out
            // and at 0 it is kept.
            if (level && level->available < 0)
                continue;
            items.append(makeStockTakeItem(*product, variant, locationId, madeAt));
        }
    }
    return items;
}

QList<StockTakeItem> spotCheckItems(
    const Catalogue& catalogue, const QString& locationId, qsizetype count, const QDateTime& madeAt)
{
    QList<StockTakeItem> candidates;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            const InventoryLevel* level = levelAt(variant, locationId);
            // Unlike a session, a spot check leaves out variants with no level here.
            if (level && level->available >= 1)
                candidates.append(makeStockTakeItem(*product, variant, locationId, madeAt));
        }
    }
    std::mt19937_64 random(QRandomGenerator::global()->generate64());
    std::shuffle(candidates.begin(), candidates.end(), random);
    // With 30 candidates and a count of 10, the first 10 after the shuffle stay; a negative count
    // is held to 0, giving an empty list.
    if (candidates.size() > count)
        candidates.resize(std::max<qsizetype>(count, 0));
    return candidates;
}

} // namespace ravelin
