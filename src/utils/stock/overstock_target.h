#pragma once

#include "models/online_store/shopify_product.h"

#include <QtGlobal>

namespace ravelin {

// The target stock of a product's variant in the month (1–12): the stored December
// maximum (else the normal one) in November and December, the normal one otherwise, the
// default without either; raised to the product's minimum stock.
qint64 overstockTarget(const ShopifyProduct& product, const ProductVariant& variant, int month);

} // namespace ravelin
