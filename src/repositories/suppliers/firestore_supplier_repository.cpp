#include "repositories/suppliers/firestore_supplier_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

platform::ListenerRegistration FirestoreSupplierRepository::stream(
    std::function<void(QList<Supplier>)> onSuppliers, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<Supplier>(
        store(), allQuery(), std::move(onSuppliers), std::move(onError));
}

QCoro::Task<QList<Supplier>> FirestoreSupplierRepository::getAll() const
{
    return repository::readAll<Supplier>(storeHandle(), allQuery());
}

QCoro::Task<> FirestoreSupplierRepository::batchUpsert(QList<Supplier> suppliers) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(suppliers.size());
    for (const Supplier& supplier : suppliers) {
        builders.append([path = document(kCollection, supplier.id), data = supplier.toMap()](
                            platform::WriteBatch& batch) { batch.set(path, data); });
    }
    co_await commitBatches(std::move(builders));
}

platform::Query FirestoreSupplierRepository::allQuery() const
{
    return platform::Query(collection(kCollection));
}

QList<RepositoryQuery> FirestoreSupplierRepository::queries() const
{
    return {
        {QStringLiteral("suppliers"), allQuery()},
    };
}

} // namespace ravelin
