/*
 * Reads the recurring costs ordered by name; the query is built at the call and the reading is
 * left to repository::readAll.
 */
#include "repositories/firestore_recurring_costs_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<RecurringCost>> FirestoreRecurringCostsRepository::getAll() const
{
    platform::Query query(collection(kCollection));
    query.orderBy(QStringLiteral("name"));
    return repository::readAll<RecurringCost>(storeHandle(), std::move(query));
}

} // namespace ravelin
