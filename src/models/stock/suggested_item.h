#pragma once

#include "models/online_store/catalogue.h"
#include "models/stock/restock_reason.h"

#include <optional>

namespace ravelin::restock {

// One line of the restock screen's working list: what to carry from storage to the
// shop, why, and the product's stock levels as edited on the list. The screen owns
// its lines and changes them in place.
struct SuggestedItem {
    ProductRecord product;
    ProductVariant variant;
    qint64 fromStock = 0; // available in storage when the line was made
    qint64 toStock = 0; // available in the shop when the line was made
    RestockReason reason = RestockReason::manual;
    std::optional<qint64> soldQty; // recently sold lines only
    qint64 maxQuantity = 0;
    bool maxWasNull = false; // the product stored no normal shop maximum
    bool included = true;
    qint64 quantity = 0;
    qint64 foundStock = 0;
    qint64 editedMaxNormal = 0;
    qint64 editedMaxDecember = 0;
    qint64 editedMinStock = 0;
    qint64 originalMaxNormal = 0;
    qint64 originalMaxDecember = 0;
    qint64 originalMinStock = 0;

    bool operator==(const SuggestedItem&) const = default;

    const QString& productId() const { return product->id; }
    const QString& variantId() const { return variant.id; }
};

} // namespace ravelin::restock
