/*
 * Finds where a requested bottle can be ordered by matching free text to a catalogue row, then
 * working out that row's supplier, unit and price. The supplier's case policy decides between
 * bottle and case, and that one decision sets both the price and the flag stored with it.
 */
#include "utils/purchasing/customer_request_supplier.h"

#include "utils/suppliers/product_matcher.h"

namespace ravelin {

// The pointer refers into the given list, so it must not outlive it or a change to it.
const Supplier* requestSupplierWithId(const QList<Supplier>& suppliers, const QString& id)
{
    for (const Supplier& supplier : suppliers) {
        if (supplier.id == id)
            return &supplier;
    }
    return nullptr;
}

bool requestOrderedByBottle(const Supplier* supplier)
{
    // An unknown supplier, or one with no case policy, means ordering by the case.
    return supplier && supplier->casePolicy
        && (*supplier->casePolicy == CasePolicy::splitCase || *supplier->casePolicy == CasePolicy::both);
}

double requestUnitPrice(const SupplierProduct& row, bool byBottle)
{
    if (!byBottle)
        return row.price;
    if (row.bottlePrice)
        return *row.bottlePrice;
    // A case at £60 with a pack of 6 gives £10 a bottle. The test also keeps a pack of 0 from
    // dividing.
    if (row.packSize && *row.packSize >= 1)
        return row.price / double(*row.packSize);
    return row.price;
}

SupplierResolution requestResolutionOfRow(const SupplierProduct& row, const QList<Supplier>& suppliers)
{
    const Supplier* supplier = requestSupplierWithId(suppliers, row.supplierId);
    const bool byBottle = requestOrderedByBottle(supplier);
    SupplierResolution resolution;
    resolution.supplierId = row.supplierId;
    resolution.supplierName = supplier ? supplier->name : row.supplierId;
    resolution.supplierProductId = row.id;
    resolution.supplierCode = row.supplierCode;
    resolution.unitPrice = requestUnitPrice(row, byBottle);
    if (row.packSize)
        resolution.packSize = int(*row.packSize);
    resolution.orderByBottle = byBottle;
    return resolution;
}

std::optional<SupplierResolution> resolveSupplierForText(const QString& text, const QList<SupplierProduct>& rows,
    const MappingConfig& config, const QList<Supplier>& suppliers)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || rows.isEmpty())
        return std::nullopt;
    const std::optional<SupplierProduct> row = bestCatalogueMatchForInvoiceName(trimmed, rows, config);
    if (!row)
        return std::nullopt;
    return requestResolutionOfRow(*row, suppliers);
}

} // namespace ravelin
