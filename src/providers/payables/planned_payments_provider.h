#pragma once

#include "models/payables/planned_payment.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestorePlannedPaymentRepository;

// The planned invoice payments, earliest first. Loaded once per build while the store id is set.
class PlannedPaymentsNotifier : public StoreLoadedNotifier<QList<PlannedPayment>, FirestorePlannedPaymentRepository> {
    Q_OBJECT
public:
    PlannedPaymentsNotifier();

    // Adds the planned payment to the list at once, then stores it. Failures reach the
    // caller; the list keeps it, as a retry stores it again.
    QCoro::Task<> create(PlannedPayment payment);
    // Takes the planned payment of that id out of the list at once, then deletes it.
    // Failures reach the caller.
    QCoro::Task<> remove(QString id);

protected:
    QCoro::Task<QList<PlannedPayment>> load(const FirestorePlannedPaymentRepository& repository) const override;
};

extern const state::NotifierProvider<PlannedPaymentsNotifier> plannedPaymentsProvider;

} // namespace ravelin
