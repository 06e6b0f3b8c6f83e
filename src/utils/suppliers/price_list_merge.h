#pragma once

#include "models/suppliers/supplier_product.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ravelin {

// What merging the rows of one supplier's price list into the catalogue comes to, worked
// out against one version of the catalogue and laid onto that version alone.
struct PriceListMerge {
    // One row per id, in incoming order; a later row of the same id gives its values at
    // the first one's place.
    QList<SupplierProduct> merged;
    // Beside each merged row, the row of its id as the catalogue held it; none for a
    // row new to the catalogue. What the two differ in is what the merge writes.
    QList<std::optional<SupplierProduct>> before;
    // (position in the catalogue, position in `merged`) of each row replaced in place.
    QList<QPair<qsizetype, qsizetype>> replaced;
    // The merged rows whose ids the catalogue did not hold, in merged order: they go at its end.
    QList<SupplierProduct> added;
    // The supplier's rows once merged, archived ones included, in catalogue order.
    QList<SupplierProduct> supplierRows;
    // The price list's rows, not archived, that the new rows no longer hold, in catalogue order.
    QList<SupplierProduct> gone;
};

// Merges price list `priceListId`'s rows, all of the supplier of the first, into the
// catalogue. A row found by its code (else its name in the same unit size, both
// without one counting as the same), compared in lower case and not trimmed, keeps that row's mapping and not-stocked mark and is no longer archived; one
// whose id the catalogue holds keeps that row's mapping and mark. Pure: safe to run off
// the UI thread on a copy of the catalogue.
PriceListMerge mergePriceList(
    const QList<SupplierProduct>& catalogue, const QString& priceListId, const QList<SupplierProduct>& rows);

// The catalogue with the merge laid onto it, as the list it was worked out against.
void applyPriceListMerge(QList<SupplierProduct>& catalogue, const PriceListMerge& merge);

} // namespace ravelin
