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

protected:
    QCoro::Task<QList<PlannedPayment>> load(const FirestorePlannedPaymentRepository& repository) const override;
};

extern const state::NotifierProvider<PlannedPaymentsNotifier> plannedPaymentsProvider;

} // namespace ravelin
