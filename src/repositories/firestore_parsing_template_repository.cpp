/*
 * Reads the supplier parsing templates with a plain query, so they come in the store's own order.
 */
#include "repositories/firestore_parsing_template_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<SupplierParsingTemplate>> FirestoreParsingTemplateRepository::getAll() const
{
    return repository::readAll<SupplierParsingTemplate>(storeHandle(), platform::Query(collection(kCollection)));
}

} // namespace ravelin
