#pragma once

#include "models/online_store/catalogue.h"
#include "models/restock_origin.h"

#include <QHash>
#include <QList>
#include <QString>

namespace ravelin {

// A variant that should be bought from a supplier, worked out from recent sales and
// stock: sold out, sold and below its level, or at or below an explicit level.
struct RestockSuggestion {
    ProductRecord product;
    const ProductVariant* variant = nullptr; // inside product
    RestockReason reason = RestockReason::soldOut;
    qint64 soldQty = 0;
    qint64 stock = 0;
    qint64 threshold = 0;

    // The bottles that would bring the stock to the level, 0..999999.
    qint64 bottlesNeeded() const;
};

// Suggestions over the catalogue (one per variant, first listing wins), ordered by
// reason (sold out, sold recently, below minimum), then by need, most first, then by
// product title ignoring case, then by variant id. Units sold are read by SKU and, when
// that gives none, by variant id; levels from the thresholds (by variant id), else the
// product's minimum stock, else its fill level, which alone never suggests a variant
// that did not sell.
QList<RestockSuggestion> buildRestockSuggestions(bool christmas, const Catalogue& products,
    const QHash<QString, qint64>& bySku, const QHash<QString, qint64>& byVariantId,
    const QHash<QString, qint64>& thresholds);

// The order of reasons among suggestions and lines: sold out first, added by hand last.
int reasonRank(RestockReason reason);

} // namespace ravelin
