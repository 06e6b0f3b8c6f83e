#pragma once

#include "models/suppliers/mapping_config.h"
#include "models/suppliers/supplier.h"
#include "models/suppliers/supplier_product.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// Where a requested bottle can be ordered from: the catalogue row that names it and
// what that row says of price and pack.
struct SupplierResolution {
    QString supplierId;
    // The supplier's name, or its id when no supplier record has that id.
    QString supplierName;
    QString supplierProductId;
    std::optional<QString> supplierCode;
    // Pounds: one bottle when ordered by the bottle, else one case.
    double unitPrice = 0;
    std::optional<int> packSize;
    bool orderByBottle = false;

    bool operator==(const SupplierResolution&) const = default;
};

// The first supplier with the id, if any.
const Supplier* requestSupplierWithId(const QList<Supplier>& suppliers, const QString& id);
// Whether a request is ordered from the supplier by the bottle: only a supplier on the
// list whose case policy splits cases.
bool requestOrderedByBottle(const Supplier* supplier);
// The price of one unit of the row ordered that way: by the bottle its bottle price,
// else the case price over a pack of 1 or more, else the case price; by the case the
// case price.
double requestUnitPrice(const SupplierProduct& row, bool byBottle);
// The resolution of a row for the suppliers.
SupplierResolution requestResolutionOfRow(const SupplierProduct& row, const QList<Supplier>& suppliers);

// The supplier a free product text can be ordered from: the catalogue row the text
// names confidently among the rows (bestCatalogueMatchForInvoiceName), with its
// supplier; none for a blank text, an empty catalogue or no confident match.
std::optional<SupplierResolution> resolveSupplierForText(const QString& text, const QList<SupplierProduct>& rows,
    const MappingConfig& config, const QList<Supplier>& suppliers);

} // namespace ravelin
