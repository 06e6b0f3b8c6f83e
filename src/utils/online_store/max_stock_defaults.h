#pragma once

#include "models/online_store/shopify_product.h"

#include <QString>

#include <optional>

namespace ravelin {

// The shop maximum a product without a stored one is given, from its product type and
// its titles: 12 for beer, lager and ale types, 6 for wine, champagne and prosecco
// types, 2 for a full-size bottle (a "5cl" not after a digit or a point means a
// miniature) and for vodka, 3 for rum, else 5. Plain substring tests on lower case.
qint64 defaultMaxStockForText(const QString& text, const std::optional<QString>& productType = {});
// defaultMaxStockForText of the variant title, a blank and the product title, with
// the product's type.
qint64 defaultMaxStock(const ShopifyProduct& product, const ProductVariant& variant);
// The shop maximum in force in the month (1–12, of the local date): in November and
// December the December maximum, else the normal one; in other months the normal one;
// the default when the product stores neither.
qint64 effectiveMaxStock(const ShopifyProduct& product, const ProductVariant& variant, int month);
// The same with the variant's default maximum already made.
qint64 effectiveMaxStock(const ShopifyProduct& product, int month, qint64 defaultMax);
// Bottles of a delivery that go to the shop: the room up to the shop maximum, held to
// 0..received; 0 when fewer than 1 bottle came.
qint64 splitReceived(qint64 currentShop, qint64 received, qint64 shopMax);

} // namespace ravelin
