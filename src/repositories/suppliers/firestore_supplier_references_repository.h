#pragma once

#include "repositories/record_references.h"
#include "repositories/firestore_repository.h"

namespace ravelin {

// Whether the store's other records still name a supplier by its id, through the
// fields the areas registered for suppliers (catalogue rows, restock list lines,
// purchase orders, invoices, reorder rules, planned payments). Deleting a supplier
// that one of them names would hide that record.
class FirestoreSupplierReferencesRepository : public FirestoreRepository {
public:
    FirestoreSupplierReferencesRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Reads at most one document per field, stopping at the first that names it.
    QCoro::Task<bool> isNamed(QString supplierId, QList<RecordReferences::Field> naming) const;

private:
    QList<RepositoryQuery> namingQueries(const QString& supplierId, const QList<RecordReferences::Field>& naming) const;
};

} // namespace ravelin
