#include "utils/online_store/sold_quantities.h"

#include "utils/prefetch.h"

#include <cstdint>

namespace ravelin {

namespace {

qint64 countAt(const std::vector<qint64>& counts, qsizetype key)
{
    return key >= 0 && std::size_t(key) < counts.size() ? counts[std::size_t(key)] : 0;
}

// Counts the line by its texts, the SKU and the variant id each when asked for, present
// and not empty.
void countByText(SoldTally& tally, const OrderLineItem& line, bool sku, bool variant)
{
    if (sku && line.sku && !line.sku->isEmpty())
        tally.bySku[*line.sku] += line.quantity;
    if (variant && line.variantId && !line.variantId->isEmpty())
        tally.byVariantId[*line.variantId] += line.quantity;
}

// Loads every cache line of an order's keyed lines.
void prefetchKeyedLines(const QList<KeyedLine>& lines)
{
    if (lines.isEmpty())
        return;
    const auto from = reinterpret_cast<std::uintptr_t>(lines.constData()) & ~std::uintptr_t(kCacheLineBytes - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(lines.constData() + lines.size());
    for (std::uintptr_t at = from; at < end; at += kCacheLineBytes)
        prefetch(reinterpret_cast<const void*>(at));
}

} // namespace

bool SoldTally::isEmpty() const
{
    return bySku.isEmpty() && byVariantId.isEmpty() && bySkuKey.empty() && byVariantKey.empty();
}

qint64 SoldTally::soldOf(const std::optional<QString>& sku, const QString& variantId) const
{
    qint64 bySkuCount = 0;
    if (sku && !sku->isEmpty()) {
        bySkuCount = bySku.value(*sku, 0);
        if (!bySkuKey.empty())
            bySkuCount += countAt(bySkuKey, keys->skus.find(*sku));
    }
    if (bySkuCount != 0)
        return bySkuCount;
    qint64 byVariantCount = byVariantId.value(variantId, 0);
    if (!byVariantKey.empty())
        byVariantCount += countAt(byVariantKey, keys->variantIds.find(variantId));
    return byVariantCount;
}

SoldTally tallySoldQuantities(const QList<ShopifyOrder>& orders)
{
    SoldTally tally;
    qsizetype lines = 0;
    for (const ShopifyOrder& order : orders)
        lines += order.lineItems.size();
    tally.bySku.reserve(lines);
    tally.byVariantId.reserve(lines);
    for (const ShopifyOrder& order : orders) {
        for (const OrderLineItem& line : order.lineItems)
            countByText(tally, line, true, true);
    }
    return tally;
}

SoldTally tallySoldQuantities(const QList<ShopifyOrder>& orders, std::shared_ptr<const OrderLineKeys> keys)
{
    SoldTally tally;
    if (!keys)
        return tallySoldQuantities(orders);
    const qsizetype skus = keys->skus.size();
    const qsizetype variants = keys->variantIds.size();
    std::vector<qint64> bySkuKey(std::size_t(skus), 0);
    std::vector<qint64> byVariantKey(std::size_t(variants), 0);
    bool anySku = false;
    bool anyVariant = false;
    // The order records lie in one block, and each order's keyed lines in a small block
    // of their own: those are loaded a few orders ahead, once the record that points to
    // them is in the cache.
    for (qsizetype at = 0; at < orders.size(); ++at) {
        if (at + kPrefetchFar < orders.size())
            prefetch(&orders[at + kPrefetchFar].keyedLines);
        if (at + kPrefetchNear < orders.size())
            prefetchKeyedLines(orders[at + kPrefetchNear].keyedLines);
        const ShopifyOrder& order = orders[at];
        if (order.keyedLines.size() != order.lineItems.size()) {
            for (const OrderLineItem& line : order.lineItems)
                countByText(tally, line, true, true);
            continue;
        }
        for (qsizetype i = 0; i < order.keyedLines.size(); ++i) {
            const KeyedLine& line = order.keyedLines[i];
            // -1 says the line has no such text. A key outside the keys is not theirs:
            // the line counts by that text.
            const bool skuKeyed = std::uint32_t(line.skuKey) < std::uint32_t(skus);
            const bool variantKeyed = std::uint32_t(line.variantKey) < std::uint32_t(variants);
            if (skuKeyed) {
                bySkuKey[std::size_t(line.skuKey)] += line.quantity;
                anySku = true;
            }
            if (variantKeyed) {
                byVariantKey[std::size_t(line.variantKey)] += line.quantity;
                anyVariant = true;
            }
            const bool skuByText = !skuKeyed && line.skuKey != -1;
            const bool variantByText = !variantKeyed && line.variantKey != -1;
            if (skuByText || variantByText)
                countByText(tally, order.lineItems[i], skuByText, variantByText);
        }
    }
    // Empty lists say that nothing was counted by key, as isEmpty reads them.
    if (anySku)
        tally.bySkuKey = std::move(bySkuKey);
    if (anyVariant)
        tally.byVariantKey = std::move(byVariantKey);
    if (anySku || anyVariant)
        tally.keys = std::move(keys);
    return tally;
}

} // namespace ravelin
