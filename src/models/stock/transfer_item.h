#pragma once

#include "models/online_store/shopify_product.h"

#include <algorithm>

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

    // The quantity to move: the quantity held to 0..foundStock (0 when nothing was found).
    qint64 effectiveQty() const { return std::clamp<qint64>(quantity, 0, std::max<qint64>(foundStock, 0)); }
};

} // namespace ravelin
