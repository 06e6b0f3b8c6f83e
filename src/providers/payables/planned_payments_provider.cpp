#include "providers/payables/planned_payments_provider.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_planned_payment_repository.h"

namespace ravelin {

const state::NotifierProvider<PlannedPaymentsNotifier> plannedPaymentsProvider(
    QStringLiteral("plannedPaymentsProvider"));

PlannedPaymentsNotifier::PlannedPaymentsNotifier()
    : StoreLoadedNotifier(storeIdProvider, plannedPaymentRepositoryProvider, QStringLiteral("planned-payments-load"))
{
}

QCoro::Task<QList<PlannedPayment>> PlannedPaymentsNotifier::load(
    const FirestorePlannedPaymentRepository& repository) const
{
    return repository.getAll();
}

} // namespace ravelin
