/*
 * Reads the recurring costs and names the query behind the list, both built on allQuery.
 */
#include "repositories/payables/firestore_recurring_costs_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<RecurringCost>> FirestoreRecurringCostsRepository::getAll() const
{
    return repository::readAll<RecurringCost>(storeHandle(), allQuery());
}

platform::Query FirestoreRecurringCostsRepository::allQuery() const
{
    // Firestore orders strings by their bytes, so "Zinc" comes before "apple" whatever a reader
    // expects.
    return platform::Query(collection(kCollection)).orderBy(QStringLiteral("name"));
}

QList<RepositoryQuery> FirestoreRecurringCostsRepository::queries() const
{
    return {
        {QStringLiteral("recurring costs by name"), allQuery()},
    };
}

} // namespace ravelin
