/*
 * Reads the capital loan, held in a single document, and its transactions, newest first.
 */
#include "repositories/firestore_capital_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<std::optional<CapitalLoan>> FirestoreCapitalRepository::getCapital() const
{
    return repository::readOne<CapitalLoan>(storeHandle(), capitalDocument());
}

QCoro::Task<QList<CapitalTransaction>> FirestoreCapitalRepository::getTransactions() const
{
    // The transactions are a subcollection of the capital document, so this extends that
    // document's path rather than calling collection() with a name.
    platform::Query query(capitalDocument() + u'/' + kTransactions);
    query.orderBy(QStringLiteral("date"), platform::Query::Direction::Descending);
    return repository::readAll<CapitalTransaction>(storeHandle(), std::move(query));
}

} // namespace ravelin
