/*
 * Reads a store's VAT returns, latest periodStart first; in Firestore such a sort leaves out
 * documents lacking that field.
 */
#include "repositories/firestore_vat_returns_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<VatReturn>> FirestoreVatReturnsRepository::getAll() const
{
    platform::Query query(collection(kCollection));
    query.orderBy(QStringLiteral("periodStart"), platform::Query::Direction::Descending);
    return repository::readAll<VatReturn>(storeHandle(), std::move(query));
}

} // namespace ravelin
