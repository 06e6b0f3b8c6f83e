#pragma once

#include "models/brindle_bar_mode.h"
#include "models/catalogue_updates.h"
#include "services/catalogue_cache.h"

#include <QMap>

namespace ravelin {

// Whether the product is one of the bar's own, by the built-in bar identity.
bool isBarProduct(const ShopifyProduct& product);
// The products the bar filter shows, in order.
Catalogue applyBarFilter(const Catalogue& products, BrindleBarMode mode);

// Local changes to a catalogue after a write made elsewhere. Each gives the new
// catalogue, in which only the products the change touches are replaced, or none when
// the change touches nothing.
std::optional<Catalogue> patchVariantPrices(const Catalogue& products, const QList<PricePatch>& patches);
// Only costs above 0 are applied.
std::optional<Catalogue> patchVariantCosts(const Catalogue& products, const QMap<QString, double>& costs);
// The available quantity of the item's level at the location; no level is added.
std::optional<Catalogue> updateStock(
    const Catalogue& products, const QString& inventoryItemId, const QString& locationId, qint64 available);
std::optional<Catalogue> updateMinStock(const Catalogue& products, const QString& productId, qint64 minStock);

} // namespace ravelin
