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

constexpr int kSaveRounds = 3;

QDateTime taxYearOpening(int taxYear) { return QDateTime(QDate(taxYear, 4, 6), QTime(0, 0)); }

QString sentLine(const PayrollRun& run)
{
    return QStringLiteral("The run paid %1 was already sent to HMRC with other year-to-date figures.")
        .arg(payroll_text::day(run.paymentDate.date()));
}

// The tax years the save touches: the run's, and the one it was paid in before.
QList<int> taxYearsOf(const PayrollRun& run, const std::optional<StoredRun>& before)
{
    QList<int> years{taxYearStartFor(run.paymentDate.date())};
    if (before) {
        const int earlier = taxYearStartFor(before->run.paymentDate.date());
        if (!years.contains(earlier))
            years.append(earlier);
    }
    return years;
}

struct SavePlan {
    PayrollRun saved;
    std::optional<QString> version;
    QList<StoredRun> others;
    QStringList alreadySent;
};

QCoro::Task<SavePlan> planSave(FirestorePayrollRepository& repository, PayrollRun run, const QList<Employee>& employees)
{
    const std::optional<StoredRun> before = co_await repository.getRun(run.id);
    if (before) {
        run.createdAt = before->run.createdAt;
        run.submission = before->run.submission;
        run.bacsExportedAt = before->run.bacsExportedAt;
    }
    QList<StoredRun> stored;
    for (const int year : taxYearsOf(run, before)) {
        const QDateTime from = taxYearOpening(year);
        const QDateTime until = taxYearOpening(year + 1);
        const QList<StoredRun> ofYear = co_await repository.getRunsPaidBetween(from, until);
        for (const StoredRun& each : ofYear) {
            if (each.run.id != run.id)
                stored.append(each);
        }
    }
    QList<PayrollRun> runs;
    for (const StoredRun& each : stored)
        runs.append(each.run);
    SavePlan plan;
    plan.saved = withFilingFigures(run, employees, earlierRunsOf(run, runs));
    runs.append(plan.saved);
    const QList<PayrollRun> again = withYearToDateAgain(runs);
    for (const PayrollRun& worked : again) {
        if (worked.id == run.id) {
            plan.saved = worked;
            continue;
        }
        for (const StoredRun& each : stored) {
            if (each.run.id == worked.id && each.run.entries != worked.entries) {
                plan.others.append({worked, each.updateTime});
                if (worked.submission)
                    plan.alreadySent.append(sentLine(worked));
            }
        }
    }
    if (plan.saved.submission && (!before || before->run.entries != plan.saved.entries))
        plan.alreadySent.prepend(sentLine(plan.saved));
    if (before)
        plan.version = before->updateTime;
    co_return plan;
}

} // namespace

QCoro::Task<PayRunSaveOutcome> savePayRun(state::ProviderContainer& container, PayrollRun run, QList<Employee> employees)
{
    const std::shared_ptr<FirestorePayrollRepository> repository = container.read(payrollRepositoryProvider);
    for (int round = 1;; ++round) {
        SavePlan plan = co_await planSave(*repository, run, employees);
        try {
            co_await repository->saveRunWithOthers(plan.saved, plan.version, plan.others);
        } catch (const platform::WritePreconditionError&) {
            if (round == kSaveRounds)
                throw;
            continue;
        }
        PayRunSaveOutcome outcome;
        outcome.saved = plan.saved;
        for (const StoredRun& other : std::as_const(plan.others))
            outcome.recomputed.append(other.run);
        outcome.alreadySent = plan.alreadySent;
        QList<PayrollRun> shown = outcome.recomputed;
        shown.prepend(outcome.saved);
        container.notifier(payrollRunsProvider).show(shown);
        co_return outcome;
    }
}

} // namespace ravelin
