#pragma once

#include "models/purchasing/supplier_order.h"
#include "repositories/collection_repository.h"

#include <optional>

namespace ravelin {

// The purchase orders, id = the order's id, listed in the store's order.
class FirestoreSupplierOrderRepository : public CollectionRepository<SupplierOrder> {
public:
    static inline const QString kCollection = QStringLiteral("supplier_orders");

    FirestoreSupplierOrderRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId), {kCollection, QStringLiteral("supplier orders")})
    {
    }

    // One order as the store holds it now, with the version it was read at; none when
    // it is not there (deleted, or never written).
    struct Stored {
        std::optional<SupplierOrder> order;
        QString updateTime;
    };
    QCoro::Task<Stored> getStored(QString orderId) const;

    // Each write below applies only while the order still has the version read
    // (platform::WritePreconditionError otherwise), so that nothing another device
    // changed meanwhile is overwritten.
    // Writes only the order's lines.
    QCoro::Task<> writeLines(SupplierOrder order, QString updateTime) const;
    // Writes only the order's lines, notes and the requests put on it.
    QCoro::Task<> writeLinesAndNotes(SupplierOrder order, QString updateTime) const;
    // Writes only the order's status with its sent and received times.
    QCoro::Task<> writeStatus(SupplierOrder order, QString updateTime) const;
    QCoro::Task<> removeAsRead(QString orderId, QString updateTime) const;
};

} // namespace ravelin
