/*
 * Keeps the planned payments of the current store and changes them optimistically: the held list
 * is updated first, then the repository is awaited, and an error from it passes to the caller
 * without the list being rolled back.
 */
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

QCoro::Task<> PlannedPaymentsNotifier::create(PlannedPayment payment)
{
    QList<PlannedPayment> payments = state();
    // Dropping a held payment with the same id lets a retry replace it: creating b again on [a, b]
    // gives [a, b], not [a, b, b].
    payments.removeIf([&](const PlannedPayment& held) { return held.id == payment.id; });
    payments << payment;
    // Comes before setState so that a load still under way does not put the older list back.
    supersedeLoad();
    setState(std::move(payments));
    const std::shared_ptr<FirestorePlannedPaymentRepository> repository = this->repository();
    co_await repository->save(std::move(payment));
}

QCoro::Task<> PlannedPaymentsNotifier::remove(QString id)
{
    QList<PlannedPayment> payments = state();
    if (payments.removeIf([&](const PlannedPayment& held) { return held.id == id; }) > 0) {
        supersedeLoad();
        setState(std::move(payments));
    }
    // Runs even when the list held no such id, so a payment not yet listed is still deleted.
    const std::shared_ptr<FirestorePlannedPaymentRepository> repository = this->repository();
    co_await repository->remove(std::move(id));
}

QCoro::Task<QList<PlannedPayment>> PlannedPaymentsNotifier::load(
    const FirestorePlannedPaymentRepository& repository) const
{
    return repository.getAll();
}

} // namespace ravelin
