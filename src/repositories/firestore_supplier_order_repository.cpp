/*
 * Reads a store's supplier orders in one query, unfiltered and without a sort order.
 */
#include "repositories/firestore_supplier_order_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<SupplierOrder>> FirestoreSupplierOrderRepository::getAll() const
{
    return repository::readAll<SupplierOrder>(storeHandle(), platform::Query(collection(kCollection)));
}

} // namespace ravelin
