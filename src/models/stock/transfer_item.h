#pragma once

#include "models/online_store/shopify_product.h"

#include <QByteArray>

#include <algorithm>
#include <optional>

namespace ravelin {

// One product of a storage-to-shop transfer: the stock on record in storage and in the
// shop, the quantity asked for and what the picker found in storage.
struct TransferItem {
    ShopifyProduct product;
    ProductVariant variant;
    qint64 quantity = 0;
    qint64 fromStock = 0;
    qint64 toStock = 0;
    qint64 foundStock = 0;

    bool operator==(const TransferItem&) const = default;

    // The quantity to move: the quantity held to 0..foundStock (0 when nothing, or less
    // than nothing, was found).
    qint64 effectiveQty() const { return std::clamp<qint64>(quantity, 0, std::max<qint64>(foundStock, 0)); }

    // The same line with a new quantity and, when given, a new found stock.
    TransferItem withQuantity(qint64 newQuantity, std::optional<qint64> newFoundStock = {}) const
    {
        TransferItem next = *this;
        next.quantity = newQuantity;
        if (newFoundStock)
            next.foundStock = *newFoundStock;
        return next;
    }

    // `product` and `variant` in their own JSON forms, then the four figures.
    QByteArray toJson() const;
};

} // namespace ravelin
