#include "providers/suppliers/supplier_offer_counts_provider.h"

#include "providers/suppliers/supplier_catalogue_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<QHash<QString, int>> supplierOfferCountsProvider(
    QStringLiteral("supplierOfferCountsProvider"), [](state::Ref& ref) {
        const QList<SupplierProduct>& rows = ref.watch(activeSupplierCatalogueProvider);
        QHash<QString, int> counts;
        counts.reserve(rows.size());
        for (const SupplierProduct& row : rows) {
            if (row.shopifyVariantId && !row.shopifyVariantId->isEmpty())
                ++counts[*row.shopifyVariantId];
        }
        return counts;
    });

} // namespace ravelin
