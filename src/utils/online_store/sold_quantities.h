#pragma once

#include "models/online_store/shopify_order.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

namespace ravelin {

// Units sold per SKU and per variant id over a list of orders: the lines counted by
// their texts in the two hashes, and the lines read with keys counted by key in the
// two lists (bySkuKey[k] for the SKU of keys->skus' key k). Read a count through
// soldOf, which adds both.
struct SoldTally {
    QHash<QString, qint64> bySku;
    QHash<QString, qint64> byVariantId;
    std::shared_ptr<const OrderLineKeys> keys;
    std::vector<qint64> bySkuKey;
    std::vector<qint64> byVariantKey;

    bool operator==(const SoldTally&) const = default;

    // Whether no line was counted under any SKU or variant id.
    bool isEmpty() const;
    // The SKU's count when it is present, not empty and not 0; else the variant id's; 0
    // when neither has one.
    qint64 soldOf(const std::optional<QString>& sku, const QString& variantId) const;
};

// Every line counts its quantity, as ordered (refunds are not taken off), under its SKU
// and under its variant id, each when present and not empty.
SoldTally tallySoldQuantities(const QList<ShopifyOrder>& orders);
// As above over orders read with the keys: an order's lines count by its keyedLines,
// without reading the lines or looking a text up; a key the keys never gave, and every
// line of an order without keyedLines for each of its lines, count by the lines' texts.
SoldTally tallySoldQuantities(const QList<ShopifyOrder>& orders, std::shared_ptr<const OrderLineKeys> keys);

} // namespace ravelin
