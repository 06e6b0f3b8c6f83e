#include "repositories/purchasing/firestore_supplier_order_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<SupplierOrder>> FirestoreSupplierOrderRepository::getAll() const
{
    return repository::readAll<SupplierOrder>(storeHandle(), allQuery());
}

platform::Query FirestoreSupplierOrderRepository::allQuery() const
{
    return platform::Query(collection(kCollection));
}

QList<RepositoryQuery> FirestoreSupplierOrderRepository::queries() const
{
    return {
        {QStringLiteral("supplier orders"), allQuery()},
    };
}

} // namespace ravelin
