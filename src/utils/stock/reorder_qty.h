#pragma once

#include "models/online_store/shopify_product.h"
#include "models/stock/restock_item.h"
#include "models/suppliers/reorder_threshold.h"
#include "models/suppliers/supplier.h"
#include "utils/purchasing/reorder_suggested_qty.h"
#include "utils/suppliers/find_stock.h"

#include <QDate>

#include <optional>

namespace ravelin {

// The Christmas levels apply in November and December.
bool isChristmasSeason(const QDate& today);
// The shop's fill level: the December maximum at Christmas when the product has one,
// else its normal maximum, else the size-based default.
qint64 effectiveMaxFor(const ShopifyProduct& product, const ProductVariant& variant, bool christmas);
// The reorder level: the variant's own rule, else the product's minimum stock, else
// the fill level.
qint64 reorderThresholdFor(
    const ShopifyProduct& product, const ProductVariant& variant, const ReorderThreshold* threshold, bool christmas);
inline qint64 totalStockOf(const ProductVariant& variant) { return variantTotalStock(variant); }

// A line is ordered by the bottle from a supplier that splits cases, by the case from
// any other, from a supplier not on the list and without a supplier.
bool ordersByBottle(const Supplier* supplier);
// The pack size quantities are counted in: the offer's when it is 1 or more, else 1.
int quantityPackSize(const std::optional<SupplierOffer>& offer);
// A line's supplier and price from an offer (none: no name, code, price or pack),
// the unit price per bottle or per case as the basis says.
RestockMoveTarget pricedFrom(const std::optional<SupplierOffer>& offer, const std::optional<QString>& supplierId,
    bool byBottle, bool chosenIsCheapest);

} // namespace ravelin
