#pragma once

#include "models/online_store/shopify_order.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ravelin {

// Units sold per SKU and per variant id over a list of orders.
struct SoldTally {
    QHash<QString, qint64> bySku;
    QHash<QString, qint64> byVariantId;

    bool operator==(const SoldTally&) const = default;

    // The SKU's count when it is present, not empty and not 0; else the variant id's; 0
    // when neither has one.
    qint64 soldOf(const std::optional<QString>& sku, const QString& variantId) const;
};

// Every line counts its quantity, as ordered (refunds are not taken off), under its SKU
// and under its variant id, each when present and not empty.
SoldTally tallySoldQuantities(const QList<ShopifyOrder>& orders);

} // namespace ravelin
