/*
 * Reads the planned payments, earliest planned date first, handing the query and a shared store
 * handle to repository::readAll.
 */
#include "repositories/firestore_planned_payment_repository.h"

#include "repositories/record_reads.h"

namespace ravelin {

QCoro::Task<QList<PlannedPayment>> FirestorePlannedPaymentRepository::getAll() const
{
    platform::Query query(collection(kCollection));
    query.orderBy(QStringLiteral("plannedDate"));
    return repository::readAll<PlannedPayment>(storeHandle(), std::move(query));
}

} // namespace ravelin
