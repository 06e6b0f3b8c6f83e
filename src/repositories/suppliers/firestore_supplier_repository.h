#pragma once

#include "models/suppliers/supplier.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The store's suppliers, id = the supplier's id, listed in the store's order.
class FirestoreSupplierRepository : public CollectionRepository<Supplier> {
public:
    static inline const QString kCollection = QStringLiteral("suppliers");

    FirestoreSupplierRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId), {kCollection, QStringLiteral("suppliers")})
    {
    }
};

} // namespace ravelin
