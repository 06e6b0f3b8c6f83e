/*
 * Reads the loans, latest start date first, through a query that repository::readAll runs on a
 * shared store handle.
 */
#include "repositories/firestore_loan_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<Loan>> FirestoreLoanRepository::getAll() const
{
    platform::Query query(collection(kCollection));
    query.orderBy(QStringLiteral("startDate"), platform::Query::Direction::Descending);
    return repository::readAll<Loan>(storeHandle(), std::move(query));
}

} // namespace ravelin
