/*
 * Saves or deletes a pay run together with the other runs whose year-to-date figures change as a
 * result. Each attempt reads the stored runs of the tax years concerned, works the figures again,
 * and writes the run and the changed others in one repository call under the versions read. If a
 * version no longer holds, the whole plan is made again from fresh reads, up to a fixed number of
 * rounds. The shown list is updated after the write has succeeded.
 */
#include "providers/people/pay_run_save.h"

#include "platform/document_store/write_batch.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/people/people_repositories.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "services/people/pay_run_figures.h"
#include "services/people/tax_year.h"
#include "state/provider_container.h"
#include "utils/people/payroll_text.h"

#include <QSet>

namespace ravelin {

namespace {

using StoredRun = FirestorePayrollRepository::StoredRun;

// Attempts in all, counting the first; the refusal of the last one goes to the caller.
constexpr int kSaveRounds = 3;

// A tax year is named by the year it starts in: 2025 opens at midnight local time on 6 April 2025,
// and the opening of 2026 is where it ends.
QDateTime taxYearOpening(int taxYear) { return QDateTime(QDate(taxYear, 4, 6), QTime(0, 0)); }

QString sentLine(const PayrollRun& run)
{
    return QStringLiteral("The run paid %1 was already sent to HMRC with other year-to-date figures.")
        .arg(payroll_text::day(run.paymentDate.date()));
}

// The tax years the save touches: the run's, and the one it was paid in before.
QList<int> taxYearsOf(const PayrollRun& run, const std::optional<StoredRun>& before)
{
    // Moving a payment date from 3 April to 10 April 2025 gives 2025 and then 2024, since the run
    // leaves one year's totals and joins the other's. A date moved within one tax year gives that
    // year once.
    QList<int> years{taxYearStartFor(run.paymentDate.date())};
    if (before) {
        const int earlier = taxYearStartFor(before->run.paymentDate.date());
        if (!years.contains(earlier))
            years.append(earlier);
    }
    return years;
}

// The runs of the tax years given as stored now, but the one of that id.
QCoro::Task<QList<StoredRun>> otherRunsOf(FirestorePayrollRepository& repository, QList<int> years, QString leftOut)
{
    QList<StoredRun> stored;
    for (const int year : years) {
        const QDateTime from = taxYearOpening(year);
        const QDateTime until = taxYearOpening(year + 1);
        const QList<StoredRun> ofYear = co_await repository.getRunsPaidBetween(from, until);
        for (const StoredRun& each : ofYear) {
            if (each.run.id != leftOut)
                stored.append(each);
        }
    }
    co_return stored;
}

// What one attempt is to write. `version` stays empty for a run not stored before, and each entry
// of `others` pairs the new figures with the update time of the stored copy they replace.
struct SavePlan {
    PayrollRun saved;
    std::optional<QString> version;
    QList<StoredRun> others;
    QStringList alreadySent;
};

// Each stored run whose year to date comes out otherwise among `worked` (the runs as they
// are to be), with the lines of those already sent.
void takeChanged(SavePlan& plan, const QList<StoredRun>& stored, const QList<PayrollRun>& worked)
{
    for (const PayrollRun& run : worked) {
        for (const StoredRun& each : stored) {
            // Runs are paired by id, and those with equal entries are left out so they are not
            // written needlessly. If a May run's totals rise because April's pay was raised, May
            // is taken; a March run of the year before stays as it is.
            if (each.run.id == run.id && each.run.entries != run.entries) {
                plan.others.append({run, each.updateTime});
                if (run.submission)
                    plan.alreadySent.append(sentLine(run));
            }
        }
    }
}

QCoro::Task<SavePlan> planSave(FirestorePayrollRepository& repository, PayrollRun run, const QList<Employee>& employees)
{
    const std::optional<StoredRun> before = co_await repository.getRun(run.id);
    if (before) {
        // These three fields are taken from the store, so a caller's older copy cannot undo a
        // submission or an export recorded since it was loaded.
        run.createdAt = before->run.createdAt;
        run.submission = before->run.submission;
        run.bacsExportedAt = before->run.bacsExportedAt;
    }
    const QList<int> years = taxYearsOf(run, before);
    const QList<StoredRun> stored = co_await otherRunsOf(repository, years, run.id);
    QList<PayrollRun> runs;
    for (const StoredRun& each : stored)
        runs.append(each.run);
    SavePlan plan;
    // The filing figures are set before the run joins the others, because the year-to-date pass
    // below has to work on the finished run.
    plan.saved = withFilingFigures(run, employees, earlierRunsOf(run, runs));
    runs.append(plan.saved);
    QList<PayrollRun> worked = withYearToDateAgain(runs);
    // The pass gives back new copies, so the saved run is picked out again with its year-to-date
    // figures filled in.
    for (const PayrollRun& each : std::as_const(worked)) {
        if (each.id == run.id)
            plan.saved = each;
    }
    // The run being saved is not in `stored`, so it cannot end up among the others as well.
    takeChanged(plan, stored, worked);
    // Saving a sent run with unchanged entries adds no line. Otherwise its line goes first, ahead
    // of those for the other runs.
    if (plan.saved.submission && (!before || before->run.entries != plan.saved.entries))
        plan.alreadySent.prepend(sentLine(plan.saved));
    if (before)
        plan.version = before->updateTime;
    co_return plan;
}

PayRunSaveOutcome outcomeOf(const SavePlan& plan)
{
    PayRunSaveOutcome outcome;
    outcome.saved = plan.saved;
    for (const StoredRun& other : plan.others)
        outcome.recomputed.append(other.run);
    outcome.alreadySent = plan.alreadySent;
    return outcome;
}

} // namespace

QCoro::Task<PayRunSaveOutcome> savePayRun(state::ProviderContainer& container, PayrollRun run, QList<Employee> employees)
{
    const std::shared_ptr<FirestorePayrollRepository> repository = container.read(payrollRepositoryProvider);
    for (int round = 1;; ++round) {
        // The run is copied, not moved, so that a later round starts again from the caller's
        // figures.
        SavePlan plan = co_await planSave(*repository, run, employees);
        try {
            co_await repository->saveRunWithOthers(plan.saved, plan.version, plan.others);
        } catch (const platform::WritePreconditionError&) {
            if (round == kSaveRounds)
                throw;
            // Going round again reads the runs and their versions afresh; repeating the write with
            // the old plan would meet the same refusal.
            continue;
        }
        PayRunSaveOutcome outcome = outcomeOf(plan);
        QList<PayrollRun> shown = outcome.recomputed;
        shown.prepend(outcome.saved);
        container.notifier(payrollRunsProvider).show(shown);
        co_return outcome;
    }
}

QCoro::Task<PayRunSaveOutcome> deletePayRun(state::ProviderContainer& container, QString runId)
{
    const std::shared_ptr<FirestorePayrollRepository> repository = container.read(payrollRepositoryProvider);
    for (int round = 1;; ++round) {
        const std::optional<StoredRun> before = co_await repository->getRun(runId);
        // A run already gone counts as deleted: it is dropped from the shown list and the outcome
        // is empty.
        if (!before) {
            container.notifier(payrollRunsProvider).drop(runId);
            co_return PayRunSaveOutcome{};
        }
        // A deletion has no earlier payment date to compare, so a single tax year is read.
        const QList<int> years = taxYearsOf(before->run, std::nullopt);
        const QList<StoredRun> stored = co_await otherRunsOf(*repository, years, runId);
        QList<PayrollRun> runs;
        for (const StoredRun& each : stored)
            runs.append(each.run);
        // Only the others and their sent lines are filled in here; the saved run in the outcome
        // stays default-constructed.
        SavePlan plan;
        takeChanged(plan, stored, withYearToDateAgain(runs));
        try {
            // The version read above goes with the deletion, so a run changed since then is
            // planned for again in the next round.
            co_await repository->deleteRunWithOthers(runId, before->updateTime, plan.others);
        } catch (const platform::WritePreconditionError&) {
            if (round == kSaveRounds)
                throw;
            continue;
        }
        PayRunSaveOutcome outcome = outcomeOf(plan);
        PayrollRunsNotifier& list = container.notifier(payrollRunsProvider);
        list.show(outcome.recomputed);
        list.drop(runId);
        co_return outcome;
    }
}

} // namespace ravelin
