/*
 * Reads a store's whole supplier catalogue with a query that sets neither filter nor sort order.
 */
#include "repositories/firestore_supplier_catalogue_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<SupplierProduct>> FirestoreSupplierCatalogueRepository::getAll() const
{
    return repository::readAll<SupplierProduct>(storeHandle(), platform::Query(collection(kCollection)));
}

} // namespace ravelin
