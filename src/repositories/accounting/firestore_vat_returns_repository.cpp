/*
 * Reads the VAT returns through one query sorted by periodStart, descending.
 */
#include "repositories/accounting/firestore_vat_returns_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<VatReturn>> FirestoreVatReturnsRepository::getAll() const
{
    return repository::readAll<VatReturn>(storeHandle(), allQuery());
}

platform::Query FirestoreVatReturnsRepository::allQuery() const
{
    return platform::Query(collection(kCollection))
        .orderBy(QStringLiteral("periodStart"), platform::Query::Direction::Descending);
}

// Lists the very query getAll() runs, built by the same allQuery(), so the description and the
// read cannot drift apart.
QList<RepositoryQuery> FirestoreVatReturnsRepository::queries() const
{
    return {
        {QStringLiteral("VAT returns, latest period first"), allQuery()},
    };
}

} // namespace ravelin
