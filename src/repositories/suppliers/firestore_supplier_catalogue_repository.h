#pragma once

#include "models/suppliers/supplier_product.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The rows of every supplier's catalogue (price list), listed in the store's order.
class FirestoreSupplierCatalogueRepository : public CollectionRepository<SupplierProduct> {
public:
    static inline const QString kCollection = QStringLiteral("supplier_catalogue");

    FirestoreSupplierCatalogueRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(
            std::move(store), std::move(storeId), {kCollection, QStringLiteral("supplier catalogue")})
    {
    }
};

} // namespace ravelin
