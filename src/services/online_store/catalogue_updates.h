#pragma once

#include "models/brindle_bar_mode.h"
#include "models/online_store/catalogue.h"
#include "models/online_store/catalogue_updates.h"
#include "models/online_store/inventory_change.h"
#include "services/online_store/catalogue_index.h"

#include <QMap>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ravelin {

// The products the bar filter shows, in order.
Catalogue applyBarFilter(const Catalogue& products, BrindleBarMode mode);

// One record a change replaced: its position in the changed list, and the old and
// new records.
struct Replacement {
    qsizetype at = 0;
    ProductRecord before;
    ProductRecord after;
};

// A change to a catalogue: each record replaced, in catalogue order; only the touched
// products have new records.
struct CatalogueChange {
    QList<Replacement> replaced;

    // Puts the new records in place in the catalogue the change was made to; a list
    // nothing else holds is edited where it lies, without a copy.
    void applyTo(Catalogue& products) const;
    // `list`, the list the bar filter shows for `mode` of the catalogue this change was
    // made to, with each replaced record swapped for its new one; a list nothing else
    // holds is edited where it lies.
    Catalogue appliedTo(Catalogue list, const BarFilterPositions& positions, BrindleBarMode mode) const;
};

// Local changes to a catalogue after a write made elsewhere, finding the products
// they touch through the list's index. Each gives the change, or none when it touches
// nothing.
std::optional<CatalogueChange> patchVariantPrices(
    const Catalogue& products, const CatalogueIndex& index, const QList<PricePatch>& patches);
// Only costs above 0 are applied.
std::optional<CatalogueChange> patchVariantCosts(
    const Catalogue& products, const CatalogueIndex& index, const QMap<QString, double>& costs);
// The available quantity of the item's level at the location; a level the variant does
// not hold yet (the store has just made it) is added, named as the catalogue names the
// place, when some level of the catalogue is at that place.
std::optional<CatalogueChange> updateStock(const Catalogue& products, const CatalogueIndex& index,
    const QString& inventoryItemId, const QString& locationId, qint64 available);
// The same for each level, every touched product copied once.
std::optional<CatalogueChange> updateStockLevels(
    const Catalogue& products, const CatalogueIndex& index, const QList<StockLevelToSet>& levels);
// Each variant's available quantity at the location moved by its delta (deltas of one
// variant and place summed); stock received at a place the variant has no level at
// adds the level when the catalogue knows the place, a delta below 0 there is left out.
std::optional<CatalogueChange> adjustVariantStock(
    const Catalogue& products, const CatalogueIndex& index, const QList<VariantStockDelta>& deltas);
std::optional<CatalogueChange> updateMinStock(
    const Catalogue& products, const CatalogueIndex& index, const QString& productId, qint64 minStock);
// The product's three reorder levels as the online store took them.
std::optional<CatalogueChange> updateReorderLevels(
    const Catalogue& products, const CatalogueIndex& index, const StockLevelUpdate& levels);

// The records a list last held, place by place, kept without sharing the list (a list
// shared with it could not be edited where it lies) and without keeping a record alive.
class SeenRecords {
public:
    // The records of `list` not held at the same place by the list seen last: the pages
    // appended to a growing list, the products a change replaced; `list` is then the one
    // seen.
    Catalogue freshIn(const Catalogue& list);

private:
    std::vector<std::weak_ptr<const ShopifyProduct>> seen_;
};

} // namespace ravelin
