#include "utils/online_store/sold_quantities.h"

namespace ravelin {

qint64 SoldTally::soldOf(const std::optional<QString>& sku, const QString& variantId) const
{
    const qint64 bySkuCount = sku && !sku->isEmpty() ? bySku.value(*sku, 0) : 0;
    return bySkuCount != 0 ? bySkuCount : byVariantId.value(variantId, 0);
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
        for (const OrderLineItem& line : order.lineItems) {
            if (line.sku && !line.sku->isEmpty())
                tally.bySku[*line.sku] += line.quantity;
            if (line.variantId && !line.variantId->isEmpty())
                tally.byVariantId[*line.variantId] += line.quantity;
        }
    }
    return tally;
}

} // namespace ravelin
