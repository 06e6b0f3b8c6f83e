#include "providers/suppliers/supplier_offer_counts_provider.h"

#include "providers/suppliers/supplier_catalogue_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<QHash<QString, int>> supplierOfferCountsProvider(
    QStringLiteral("supplierOfferCountsProvider"), [](state::Ref& ref) {
        QHash<QString, int> counts;
        for (const SupplierProduct& row : ref.watch(activeSupplierCatalogueProvider)) {
            if (row.shopifyVariantId && !row.shopifyVariantId->isEmpty())
                ++counts[*row.shopifyVariantId];
        }
        return counts;
    });

} // namespace ravelin
