#include "utils/online_store/sold_quantities.h"

#include "utils/prefetch.h"

namespace ravelin {

namespace {

qint64 countAt(const std::vector<qint64>& counts, qsizetype key)
{
    return key >= 0 && std::size_t(key) < counts.size() ? counts[std::size_t(key)] : 0;
}

// Counts the line by its texts, each when present and not empty and not counted by key.
void countByText(SoldTally& tally, const OrderLineItem& line, bool skuKeyed, bool variantKeyed)
{
    if (!skuKeyed && line.sku && !line.sku->isEmpty())
        tally.bySku[*line.sku] += line.quantity;
    if (!variantKeyed && line.variantId && !line.variantId->isEmpty())
        tally.byVariantId[*line.variantId] += line.quantity;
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
            countByText(tally, line, false, false);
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
    // Each order's lines are a block of their own: the lines a few orders on are loaded
    // while these are counted, and the order records that point to them before that.
    for (qsizetype at = 0; at < orders.size(); ++at) {
        if (at + kPrefetchFar < orders.size())
            prefetch(&orders[at + kPrefetchFar].lineItems);
        if (at + kPrefetchNear < orders.size()) {
            for (const OrderLineItem& ahead : orders[at + kPrefetchNear].lineItems) {
                prefetch(&ahead.quantity);
                prefetch(&ahead.skuKey);
            }
        }
        for (const OrderLineItem& line : orders[at].lineItems) {
            // A key outside the keys is not theirs: the line counts by its texts.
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
            if (!skuKeyed || !variantKeyed)
                countByText(tally, line, skuKeyed, variantKeyed);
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
