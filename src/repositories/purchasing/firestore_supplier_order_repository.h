#pragma once

#include "models/purchasing/supplier_order.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// The purchase orders, id = the order's id.
class FirestoreSupplierOrderRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("supplier_orders");

    FirestoreSupplierOrderRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every order, in the store's order.
    QCoro::Task<QList<SupplierOrder>> getAll() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
