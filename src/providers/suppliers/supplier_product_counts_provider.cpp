#include "providers/suppliers/supplier_product_counts_provider.h"

#include "providers/suppliers/supplier_catalogue_provider.h"
#include "state/provider_container.h"

namespace ravelin {

QHash<QString, int> productCountsBySupplier(const QList<SupplierProduct>& rows)
{
    QHash<QString, int> counts;
    for (const SupplierProduct& row : rows)
        ++counts[row.supplierId];
    return counts;
}

const state::Provider<QHash<QString, int>> supplierProductCountsProvider(QStringLiteral("supplierProductCountsProvider"),
    [](state::Ref& ref) { return productCountsBySupplier(ref.watch(activeSupplierCatalogueProvider)); });

} // namespace ravelin
