#include "repositories/suppliers/firestore_supplier_catalogue_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<SupplierProduct>> FirestoreSupplierCatalogueRepository::getAll() const
{
    return repository::readAll<SupplierProduct>(storeHandle(), allQuery());
}

platform::Query FirestoreSupplierCatalogueRepository::allQuery() const
{
    return platform::Query(collection(kCollection));
}

QList<RepositoryQuery> FirestoreSupplierCatalogueRepository::queries() const
{
    return {
        {QStringLiteral("supplier catalogue"), allQuery()},
    };
}

} // namespace ravelin
