#include "providers/suppliers/restock_offers_provider.h"

#include "providers/online_store/products_provider.h"
#include "providers/suppliers/supplier_catalogue_provider.h"
#include "providers/suppliers/suppliers_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<RestockOffers> restockOffersProvider(QStringLiteral("restockOffersProvider"), [](state::Ref& ref) {
    QList<SupplierProduct> rows;
    for (const SupplierProduct& row : ref.watch(activeSupplierCatalogueProvider)) {
        if (row.shopifyProductId && !row.notStocked)
            rows.append(row);
    }
    QHash<QString, QString> names;
    for (const Supplier& supplier : ref.watch(suppliersProvider))
        names.insert(supplier.id, supplier.name);
    const Catalogue products = ref.watch(allProductsCachedProvider).valueOr({});
    return offersFromCatalogue(rows, products, names);
});

} // namespace ravelin
