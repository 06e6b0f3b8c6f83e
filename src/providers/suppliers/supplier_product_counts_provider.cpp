#include "providers/suppliers/supplier_product_counts_provider.h"

#include "providers/suppliers/supplier_rows_tallies_provider.h"
#include "state/provider_container.h"

namespace ravelin {

QHash<QString, int> productCountsBySupplier(const QHash<QString, SupplierRowsTally>& tallies)
{
    QHash<QString, int> counts;
    counts.reserve(tallies.size());
    for (auto it = tallies.cbegin(); it != tallies.cend(); ++it)
        counts.insert(it.key(), it->rows);
    return counts;
}

const state::Provider<QHash<QString, int>> supplierProductCountsProvider(QStringLiteral("supplierProductCountsProvider"),
    [](state::Ref& ref) { return productCountsBySupplier(ref.watch(supplierRowsTalliesProvider)); });

} // namespace ravelin
