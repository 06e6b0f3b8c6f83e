/*
 * Reads the planned payments and names the query behind the list, with allQuery as the one source
 * of both.
 */
#include "repositories/payables/firestore_planned_payment_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<PlannedPayment>> FirestorePlannedPaymentRepository::getAll() const
{
    return repository::readAll<PlannedPayment>(storeHandle(), allQuery());
}

platform::Query FirestorePlannedPaymentRepository::allQuery() const
{
    // No direction is given, so Firestore's default, ascending, puts the earliest date first.
    return platform::Query(collection(kCollection)).orderBy(QStringLiteral("plannedDate"));
}

QList<RepositoryQuery> FirestorePlannedPaymentRepository::queries() const
{
    return {
        {QStringLiteral("planned payments by date"), allQuery()},
    };
}

} // namespace ravelin
