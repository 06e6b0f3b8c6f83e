#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/supplier_mapping_entry.h"

#include <QList>
#include <QPair>
#include <QString>

namespace ravelin {

struct SupplierProduct;

// Each shop product's backup entries, in the order the products are first met.
using MappingsByProduct = QList<QPair<QString, QList<SupplierMappingEntry>>>;

// The backup entry of a mapped row: its supplier, code, variant and name.
SupplierMappingEntry mappingEntryOf(const SupplierProduct& row);

// For every non-archived row with a non-empty product id and variant id, its entry
// under that product, in row order.
MappingsByProduct groupEntriesByProduct(const QList<SupplierProduct>& rows);

// One row to map again from a product's backup.
struct MappingRestoreOperation {
    QString rowId;
    QString productId;
    QString variantId;

    bool operator==(const MappingRestoreOperation&) const = default;
};

struct MappingRestoreResult {
    QList<MappingRestoreOperation> operations;
    int alreadyMapped = 0;
    int unmatched = 0;

    bool operator==(const MappingRestoreResult&) const = default;
};

// Matches each valid backup entry of the products, in order, to a non-archived
// unmapped row of the same supplier with the same code (its name when the code is
// blank), compared trimmed and in lower case, each row used once (of unmapped rows
// sharing a key, the last), and only to a variant the product still has; an entry not
// restored whose key a mapped row holds counts as already mapped, any other as
// unmatched.
MappingRestoreResult reconcileMappingsFromShopify(const QList<SupplierProduct>& rows, const Catalogue& products);

} // namespace ravelin
