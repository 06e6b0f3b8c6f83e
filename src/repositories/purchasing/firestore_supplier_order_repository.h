#pragma once

#include "models/purchasing/supplier_order.h"
#include "repositories/collection_repository.h"

namespace ravelin {

// The purchase orders, id = the order's id, listed in the store's order.
class FirestoreSupplierOrderRepository : public CollectionRepository<SupplierOrder> {
public:
    static inline const QString kCollection = QStringLiteral("supplier_orders");

    FirestoreSupplierOrderRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId), {kCollection, QStringLiteral("supplier orders")})
    {
    }
};

} // namespace ravelin
