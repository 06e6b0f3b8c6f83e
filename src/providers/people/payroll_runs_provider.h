#pragma once

#include "models/people/payroll_run.h"
#include "providers/store_live_list_notifier.h"

namespace ravelin {

class FirestorePayrollRepository;

// The pay runs, newest payment date first, kept live from the store while signed in. A
// run that cannot be read is left out and named (by id) in the crash log. A change shows
// at once and completes once the store has it; a failed write reaches the caller, the
// change still shown until the store's next list.
class PayrollRunsNotifier : public StoreLiveListNotifier<PayrollRun, FirestorePayrollRepository> {
    Q_OBJECT
public:
    PayrollRunsNotifier();

    // Shows the run in place of any of its id, then writes it whole.
    QCoro::Task<> save(PayrollRun run);
    // Takes the run off the list, then deletes its document.
    QCoro::Task<> remove(QString id);
    // Shows the runs in place of any of their ids, for a write made elsewhere (a pay
    // run's save with the runs it changed, a submission's record): the store's next list
    // replaces them.
    void show(const QList<PayrollRun>& runs);
    // Takes the run off the list, for a delete made elsewhere.
    void drop(const QString& id);

protected:
    platform::ListenerRegistration watch(const FirestorePayrollRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;
};

extern const state::NotifierProvider<PayrollRunsNotifier> payrollRunsProvider;

} // namespace ravelin
