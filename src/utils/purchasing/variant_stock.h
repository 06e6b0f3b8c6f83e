#pragma once

#include "models/online_store/catalogue.h"

#include <QHash>
#include <QSet>
#include <QString>

namespace ravelin {

// A shop variant by its id: its product and its stock summed over every location.
struct ShopVariantStock {
    ProductRecord product;
    const ProductVariant* variant = nullptr; // one of product's variants
    qint64 stock = 0;
};
using VariantStockIndex = QHash<QString, ShopVariantStock>;

// Every variant of the catalogue; the first of an id shared by two products wins.
VariantStockIndex variantStockIndex(const Catalogue& shop);
// Only the variants of those ids that the catalogue holds, so that one supplier's
// variants are looked up without indexing the whole shop.
VariantStockIndex variantStockIndex(const Catalogue& shop, const QSet<QString>& only);

} // namespace ravelin
