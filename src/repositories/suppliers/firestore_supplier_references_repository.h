#pragma once

#include "repositories/firestore_repository.h"

namespace ravelin {

// Whether the store's other records still name a supplier by its id: its catalogue
// rows, restock list lines, purchase orders, invoices, reorder rules and planned
// payments. Deleting a supplier that one of them names would hide that record.
class FirestoreSupplierReferencesRepository : public FirestoreRepository {
public:
    FirestoreSupplierReferencesRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Reads at most one document per collection, stopping at the first that names it.
    QCoro::Task<bool> isNamed(QString supplierId) const;

    QList<RepositoryQuery> queries() const override;

private:
    QList<RepositoryQuery> namingQueries(const QString& supplierId) const;
};

} // namespace ravelin
