#pragma once

#include "models/payables/recurring_cost.h"
#include "providers/store_loaded_notifier.h"

#include <QList>

namespace ravelin {

class FirestoreRecurringCostsRepository;

// Every recurring cost, active or not, by name. Loaded once per build while the store id is set.
class RecurringCostsNotifier : public StoreLoadedNotifier<QList<RecurringCost>, FirestoreRecurringCostsRepository> {
    Q_OBJECT
public:
    RecurringCostsNotifier();

protected:
    QCoro::Task<QList<RecurringCost>> load(const FirestoreRecurringCostsRepository& repository) const override;
};

extern const state::NotifierProvider<RecurringCostsNotifier> recurringCostsProvider;

} // namespace ravelin
