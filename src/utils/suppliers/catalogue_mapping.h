#pragma once

#include "models/online_store/catalogue.h"
#include "models/suppliers/supplier_product.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ravelin {

// The shop product a catalogue row is mapped to, and the place of its variant among the
// product's variants (none when the product has no variant with the row's variant id).
struct MappedShopVariant {
    ProductRecord product;
    std::optional<qsizetype> variantIndex;
};

// The first shop product whose id is the row's shop product id; none when the row has
// none or no product has it.
std::optional<MappedShopVariant> mappedShopVariantOf(const SupplierProduct& row, const Catalogue& products);

// The row's prices for one line: "£" + the case price and " case" (with " (" + the pack
// size + ")" when one is given), "£" + the bottle price and "/btl", and "RRP £" + the
// RRP when it has one, joined by "  ·  ".
QString supplierPriceLine(const SupplierProduct& row);
// A row's code (when it has one), "£54.00/cs6" (the pack size only with one),
// "£9.00/btl" and "RRP £12.00" (with one), for the detail lines of the catalogue and
// stock rows.
QStringList supplierPriceParts(const SupplierProduct& row);

// The shop variants held by the other rows of the row's supplier, archived rows
// included.
QSet<QString> variantIdsTakenBesides(const QList<SupplierProduct>& catalogue, const SupplierProduct& row);

// The first row of the supplier, other than the row with rowId, mapped to the variant,
// archived rows included; rows of other suppliers never count.
std::optional<SupplierProduct> existingMappingFor(const QList<SupplierProduct>& catalogue, const QString& supplierId,
    const QString& variantId, const QString& rowId);

} // namespace ravelin
