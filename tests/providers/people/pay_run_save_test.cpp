// Saving a pay run: its year to date from the store, the later runs of its tax year
// written with it, and a save tried again after a lost answer.
#include "providers/operation_journal.h"
#include "providers/people/pay_run_save.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/people/people_repositories.h"
#include "providers/platform_providers.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "support/commit_fault_store.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

using namespace ravelin;
using namespace Qt::StringLiterals;
using test::await;

namespace {

// The year-to-date fields start out holding this run's own pay alone, so a test can tell whether
// the save worked them out. A June run of 2100 goes in with 2100 and has to come back with 4100
// after a May of 2000.
PayrollRun savedRun(const QString& id, const QDate& paid, double gross)
{
    PayrollRun run;
    run.id = id;
    run.periodStart = QDateTime(QDate(paid.year(), paid.month(), 1), QTime(0, 0));
    run.periodEnd = QDateTime(paid, QTime(0, 0));
    run.paymentDate = run.periodEnd;
    run.createdAt = QDateTime(paid, QTime(9, 0));
    PayrollEntry entry;
    entry.id = id + u"-ann"_s;
    entry.employeeId = u"ann"_s;
    entry.employeeName = u"Ann Lee"_s;
    entry.grossPay = gross;
    entry.paye = gross / 10;
    entry.ytdGross = gross;
    entry.ytdTax = gross / 10;
    run.entries = {entry};
    return run;
}

class PayRunSaveTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        SignedInStore::SetUp();
        faults = std::make_shared<test::CommitFaultStore>(store, killed);
        // The wrapper has to exist before start, which takes the override that makes it the
        // container's document store.
        start({state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, faults)});
        signIn();
        Employee ann;
        ann.id = u"ann"_s;
        ann.name = u"Ann Lee"_s;
        ann.taxCode = u"1257L"_s;
        staff = {ann};
    }

    PayrollRun stored(const QString& id) { return await(container->read(payrollRepositoryProvider)->getRun(id)).value().run; }

    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::shared_ptr<test::CommitFaultStore> faults;
    QList<Employee> staff;
};

TEST_F(PayRunSaveTest, JuneFollowsMayWhenMayIsEditedAfterwards)
{
    await(savePayRun(*container, savedRun(u"may"_s, QDate(2025, 5, 31), 2000), staff));
    const PayRunSaveOutcome june = await(savePayRun(*container, savedRun(u"jun"_s, QDate(2025, 6, 30), 2100), staff));
    EXPECT_DOUBLE_EQ(june.saved.entries[0].ytdGross, 4100);
    EXPECT_EQ(june.saved.entries[0].taxCode, u"1257L"_s);
    // UK tax months run from the 6th, the first from 6 April, so 30 June falls in the third, 6
    // June to 5 July.
    EXPECT_EQ(june.saved.entries[0].periodNumber, 3);
    // No other run of the tax year is paid after June, so this save has none to recompute.
    EXPECT_TRUE(june.recomputed.isEmpty());

    // June was sent to HMRC before May changed.
    RunSubmission sent;
    sent.state = RunSubmission::State::answered;
    sent.outcome = RunSubmission::Outcome::accepted;
    sent.device = u"till-1"_s;
    sent.at = now;
    // Only the submission field is written, which leaves June's stored entries and their 4100 as
    // they were.
    await(container->read(payrollRepositoryProvider)->updateRunFields(u"jun"_s, {{PayrollRun::kSubmission, sent.toMap()}}));

    PayrollRun may = stored(u"may"_s);
    may.entries[0].grossPay = 2500;
    const PayRunSaveOutcome edited = await(savePayRun(*container, may, staff));
    ASSERT_EQ(edited.recomputed.size(), 1);
    // May's new 2500 and June's own 2100 make 4600, no longer the 4100 that stood when June was
    // sent.
    EXPECT_DOUBLE_EQ(stored(u"jun"_s).entries[0].ytdGross, 4600);
    EXPECT_DOUBLE_EQ(stored(u"jun"_s).entries[0].grossPay, 2100) << "only the year to date changes";
    EXPECT_EQ(stored(u"jun"_s).submission, sent) << "the submission stays as stored";
    EXPECT_EQ(edited.alreadySent, QStringList{u"The run paid 30 Jun 2025 was already sent to HMRC with other year-to-date figures."_s});
    EXPECT_EVENTUALLY_EQ(container->read(payrollRunsProvider).size(), 2);

    // Moving May into the year before takes it out of June's year to date.
    may = stored(u"may"_s);
    // The payment date decides the tax year. 31 March 2025 comes before 6 April and so belongs to
    // the year before, although the run's period is still May.
    may.paymentDate = QDateTime(QDate(2025, 3, 31), QTime(0, 0));
    await(savePayRun(*container, may, staff));
    EXPECT_DOUBLE_EQ(stored(u"jun"_s).entries[0].ytdGross, 2100);
}

TEST_F(PayRunSaveTest, ASaveTriedAgainAfterALostAnswerWritesTheRunOnce)
{
    const PayrollRun run = savedRun(u"new-run"_s, QDate(2025, 6, 30), 1800);
    faults->arm(u"payroll_runs/new-run"_s, test::CommitFault::lostAnswer);
    // The caller gets an exception and no outcome, so all it can do is save the same run, with the
    // same id, once more.
    EXPECT_THROW(await(savePayRun(*container, run, staff)), std::exception);
    const PayRunSaveOutcome again = await(savePayRun(*container, run, staff));
    EXPECT_EQ(again.saved.id, u"new-run"_s);
    const auto runs = await(container->read(payrollRepositoryProvider)->getAllRuns());
    EXPECT_EQ(runs.records.size(), 1);
    EXPECT_EQ(runs.records[0].createdAt, run.createdAt);
}

} // namespace
