#pragma once

#include "models/suppliers/supplier.h"
#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QList>

#include <functional>

namespace ravelin {

// The store's suppliers, id = the supplier's id.
class FirestoreSupplierRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("suppliers");

    FirestoreSupplierRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The whole collection, in the store's order, again after every change; a document
    // that cannot be read makes that delivery an error.
    platform::ListenerRegistration stream(
        std::function<void(QList<Supplier>)> onSuppliers, platform::DocumentStore::ErrorCallback onError) const;

    // Every supplier once, in the store's order.
    QCoro::Task<QList<Supplier>> getAll() const;

    // Replaces each supplier's document, in chunks of 500 committed one after another.
    // Refused without a store id.
    QCoro::Task<> batchUpsert(QList<Supplier> suppliers) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
