#include "models/suppliers/alt_supplier_info.h"

#include "models/suppliers/supplier_product.h"

namespace ravelin {

QHash<QString, QList<AltSupplierInfo>> altSuppliersByVariant(const QList<SupplierProduct>& rows,
    const QString& shownSupplierId, const QHash<QString, QString>& supplierNames)
{
    QHash<QString, QList<AltSupplierInfo>> out;
    for (const SupplierProduct& row : rows) {
        if (row.supplierId == shownSupplierId || !row.isMapped())
            continue;
        out[*row.shopifyVariantId].append(AltSupplierInfo{
            supplierNames.value(row.supplierId, row.supplierId), row.price, row.bottleCost(), row.packSize});
    }
    return out;
}

} // namespace ravelin
