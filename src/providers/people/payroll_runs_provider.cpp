/*
 * Keeps the list of pay runs in step with the store. The store's live list passes through the
 * watch and replaces the state, while local saves and deletes change the state first and then
 * await the repository. Writes made elsewhere use the same two list edits without a store call.
 */
#include "providers/people/payroll_runs_provider.h"

#include "providers/people/people_repositories.h"
#include "providers/people/unreadable_payroll_records.h"
#include "repositories/people/firestore_payroll_repository.h"

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<PayrollRunsNotifier> payrollRunsProvider(QStringLiteral("payrollRunsProvider"));

PayrollRunsNotifier::PayrollRunsNotifier() : StoreLiveListNotifier(payrollRepositoryProvider) {}

platform::ListenerRegistration PayrollRunsNotifier::watch(const FirestorePayrollRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchRuns(
        [onItems = std::move(onItems)](repository::ReadableList<PayrollRun> list) {
            // Unreadable records are logged here because only the readable ones are passed on.
            logUnreadablePayrollRecords(list.unreadable, QStringLiteral("pay run"), QStringLiteral("payroll-runs-read"));
            onItems(std::move(list.records));
        },
        std::move(onError));
}

void PayrollRunsNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(QStringLiteral("payroll_runs stream error: ") + message, QString(),
        QStringLiteral("payroll-runs-stream"));
}

QCoro::Task<> PayrollRunsNotifier::save(PayrollRun run)
{
    const std::shared_ptr<FirestorePayrollRepository> repository = container().read(payrollRepositoryProvider);
    show({run});
    co_await repository->saveRun(std::move(run));
}

void PayrollRunsNotifier::show(const QList<PayrollRun>& runs)
{
    Items shown = state();
    for (const PayrollRun& run : runs) {
        // Removing before appending also keeps ids unique when the given list holds the same run
        // twice: the later one stays.
        shown.removeIf([&](const PayrollRun& each) { return each.id == run.id; });
        shown.append(run);
    }
    // Appending put the runs at the end, so the listing order is restored; stable, so that runs
    // comparing equal keep their relative places.
    std::stable_sort(shown.begin(), shown.end(), PayrollRun::listedBefore);
    setState(std::move(shown));
}

QCoro::Task<> PayrollRunsNotifier::remove(QString id)
{
    const std::shared_ptr<FirestorePayrollRepository> repository = container().read(payrollRepositoryProvider);
    drop(id);
    co_await repository->deleteRun(std::move(id));
}

void PayrollRunsNotifier::drop(const QString& id)
{
    Items shown = state();
    shown.removeIf([&](const PayrollRun& each) { return each.id == id; });
    setState(std::move(shown));
}

} // namespace ravelin
