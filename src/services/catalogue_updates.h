#pragma once

#include "models/brindle_bar_mode.h"
#include "models/catalogue.h"
#include "models/catalogue_updates.h"

#include <QMap>

#include <optional>
#include <utility>

namespace ravelin {

// Whether the product is one of the bar's own, by the built-in bar identity.
bool isBarProduct(const ShopifyProduct& product);
// The products the bar filter shows, in order.
Catalogue applyBarFilter(const Catalogue& products, BrindleBarMode mode);

// A change to a catalogue: the new list, in which only the touched products have new
// records, and each replaced record with the one that took its place.
struct CatalogueChange {
    Catalogue products;
    QList<std::pair<ProductRecord, ProductRecord>> replaced;

    // The new records, in catalogue order.
    Catalogue newRecords() const;
    // The list with every record this change replaced swapped for its new one; other
    // records, and records the change never saw, stay as they are.
    Catalogue appliedTo(const Catalogue& list) const;
};

// Local changes to a catalogue after a write made elsewhere. Each gives the change, or
// none when it touches nothing.
std::optional<CatalogueChange> patchVariantPrices(const Catalogue& products, const QList<PricePatch>& patches);
// Only costs above 0 are applied.
std::optional<CatalogueChange> patchVariantCosts(const Catalogue& products, const QMap<QString, double>& costs);
// The available quantity of the item's level at the location; no level is added.
std::optional<CatalogueChange> updateStock(
    const Catalogue& products, const QString& inventoryItemId, const QString& locationId, qint64 available);
std::optional<CatalogueChange> updateMinStock(const Catalogue& products, const QString& productId, qint64 minStock);

// The records of `next` that `previous` does not hold at the same place: the pages
// appended to a growing list, the products a change replaced.
Catalogue recordsNotIn(const Catalogue& previous, const Catalogue& next);

} // namespace ravelin
