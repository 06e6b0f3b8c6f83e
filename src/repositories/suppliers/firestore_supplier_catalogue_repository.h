#pragma once

#include "models/suppliers/supplier_product.h"
#include "repositories/firestore_repository.h"

#include <QList>

namespace ravelin {

// The rows of every supplier's catalogue (price list).
class FirestoreSupplierCatalogueRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("supplier_catalogue");

    FirestoreSupplierCatalogueRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Every row, in the store's order.
    QCoro::Task<QList<SupplierProduct>> getAll() const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
