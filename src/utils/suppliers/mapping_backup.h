#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/supplier_mapping_entry.h"
#include "models/suppliers/mapping_config.h"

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
    // Entries left for a person: several rows share their key, some with a size, and
    // the entry's variant is of none of them, of several, or of no size to read.
    int needsReview = 0;

    bool operator==(const MappingRestoreResult&) const = default;
};

// Matches each valid backup entry of the products, in order, to a non-archived
// unmapped row of the same supplier with the same code (its name when the code is
// blank), compared trimmed and in lower case, each row used once, and only to a
// variant the product still has. Unmapped rows sharing a key are told apart by their
// bottle sizes (read, with the vocabulary, from a row's unit size or name and from the
// variant's product and variant titles): the one row of the variant's size is
// restored; when none of them has a size the last stands for them all; any other
// entry of the key goes to review. An entry not restored whose key a mapped row holds
// counts as already mapped, any other as unmatched.
MappingRestoreResult reconcileMappingsFromShopify(
    const QList<SupplierProduct>& rows, const Catalogue& products, const MappingConfig& config);

} // namespace ravelin
