/*
 * Reads the capital advance and its transactions, and writes nothing. A single query builder
 * serves both the transaction read and the list from queries(), so a change to the order reaches
 * both.
 */
#include "repositories/payables/firestore_capital_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<std::optional<CapitalLoan>> FirestoreCapitalRepository::getCapital() const
{
    return repository::readOne<CapitalLoan>(storeHandle(), capitalDocument());
}

QCoro::Task<QList<CapitalTransaction>> FirestoreCapitalRepository::getTransactions() const
{
    return repository::readAll<CapitalTransaction>(storeHandle(), transactionsQuery());
}

platform::Query FirestoreCapitalRepository::transactionsQuery() const
{
    // The path is the loan's own document path, then a slash and "transactions".
    return platform::Query(capitalDocument() + u'/' + kTransactions)
        .orderBy(CapitalTransaction::kDate, platform::Query::Direction::Descending);
}

QList<RepositoryQuery> FirestoreCapitalRepository::queries() const
{
    return {
        {QStringLiteral("capital transactions, newest first"), transactionsQuery()},
    };
}

} // namespace ravelin
