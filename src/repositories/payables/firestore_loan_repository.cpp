/*
 * Reads the loans and names the query behind the list. getAll and queries both take it from
 * allQuery, so the two keep one order.
 */
#include "repositories/payables/firestore_loan_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<Loan>> FirestoreLoanRepository::getAll() const
{
    return repository::readAll<Loan>(storeHandle(), allQuery());
}

platform::Query FirestoreLoanRepository::allQuery() const
{
    // Firestore leaves out documents without the ordering field.
    return platform::Query(collection(kCollection))
        .orderBy(QStringLiteral("startDate"), platform::Query::Direction::Descending);
}

QList<RepositoryQuery> FirestoreLoanRepository::queries() const
{
    return {
        {QStringLiteral("loans, newest first"), allQuery()},
    };
}

} // namespace ravelin
