// A pay run's payment submission as a journaled operation, on the engine's stand-in.
#include "fakes/fake_rti_engine.h"
#include "platform/crash_log.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/people/fps_submission.h"
#include "providers/people/hmrc_rti_provider.h"
#include "providers/people/people_repositories.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/signed_in_store.h"
#include "support/manual_timers.h"
#include "support/source_tree.h"
#include "support/test_pki.h"
#include "support/wait.h"

using namespace ravelin;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using test::await;
using test::processUntil;
using Fault = fakes::FakeRtiEngine::Fault;

namespace {

// The engine and the saved credentials share this text so that they match, and it is unusual
// enough that finding it in the journal or the crash log could only mean it leaked there.
const QString kGatewayPassword = u"Gateway-S3cret!"_s;

// Every test starts from a signed-in store with one employee, ann, and one unsubmitted run, june,
// both complete enough to be sent. Requests to the engine run in real time, but the waits between
// polls pass only when a test advances the manual timers.
class FpsSubmissionTest : public test::SignedInStore {
protected:
    void SetUp() override
    {
        pki = test::TestPki::shared();
        // Comes before anything is opened, because the engine's TLS server can't be set up without
        // the certificates. GTEST_SKIP returns from SetUp here and the test body is not run.
        if (!pki)
            GTEST_SKIP() << test::TestPki::skipReason().toStdString();
        SignedInStore::SetUp();
        await(boxes.open(OperationJournal::kBox));
        engine = std::make_unique<fakes::FakeRtiEngine>(
            pki->serverConfiguration(), test::sourcePath(u"tests/fakes/rti/FullPaymentSubmission.xsd"_s));
        engine->setCredentials(u"GG-USER"_s, kGatewayPassword);
        // Ten seconds, the step by which submitAndPoll and the first test advance the clock. Raise
        // it alone and an advance of 10 s no longer reaches the next poll.
        engine->setPollInterval(10);
        HmrcRtiOptions options;
        options.testEngine = engine->baseUrl();
        options.channel = {u"1234"_s, u"Ravelin"_s, u"0.1.0"_s};
        options.network = &test::testNetwork();
        options.tls = pki->clientConfiguration();
        options.secrets = secrets;
        // Real milliseconds, kept well below the 3000 that submitAndPoll waits in one turn, so a
        // request the engine stalls has failed before that wait runs out.
        options.timeoutMs = 800;
        start({state::overrideWithValue(hmrcRtiServiceProvider, std::make_shared<HmrcRtiService>(std::move(options))),
            state::overrideWithValue(timerFactoryProvider, timers.factory()),
            state::overrideWithValue(deviceIdProvider, u"till-1"_s)});
        signIn();
        await(container->read(hmrcRtiServiceProvider)->saveGovGatewayCredentials(u"GG-USER"_s, kGatewayPassword));
        PayrollConfig config;
        config.payeReference = u"123/AB456"_s;
        config.accountsOfficeRef = u"123PA00012345"_s;
        await(container->read(payrollConfigRepositoryProvider)->savePayrollConfig(config));
        Employee ann;
        ann.id = u"ann"_s;
        ann.name = u"Ann Lee"_s;
        // Needed for the run to be sent at all:
        // NothingIsSentWithoutCredentialsOrAnEmployeesDetails clears it and the submission is
        // refused.
        ann.gender = Gender::female;
        ann.contractedHoursPerWeek = 30;
        ann.startDate = QDateTime(QDate(2024, 1, 8), QTime(0, 0));
        ann.lastUpdated = ann.startDate;
        await(repository().saveEmployee(ann));
        PayrollRun run;
        run.id = u"june"_s;
        run.periodStart = QDateTime(QDate(2025, 6, 1), QTime(0, 0));
        run.periodEnd = QDateTime(QDate(2025, 6, 30), QTime(0, 0));
        run.paymentDate = run.periodEnd;
        run.createdAt = now;
        PayrollEntry entry;
        entry.id = u"june-ann"_s;
        entry.employeeId = u"ann"_s;
        entry.employeeName = u"Ann Lee"_s;
        entry.grossPay = 2000;
        entry.paye = 190.5;
        entry.employeeNi = 76.8;
        // The year-to-date figures below are three equal months, which keeps the entry consistent:
        // 3 x 2000 = 6000 gross, 3 x 190.5 = 571.5 tax and 3 x 76.8 = 230.4 National Insurance.
        entry.periodNumber = 3;
        entry.ytdGross = 6000;
        entry.ytdTax = 571.5;
        entry.ytdEmployeeNi = 230.4;
        run.entries = {entry};
        await(repository().saveRun(run));
    }

    FirestorePayrollRepository& repository() { return *container->read(payrollRepositoryProvider); }
    // Reads the run from the repository on each call, so the checks see what was stored and not
    // what the submission returned. It is empty while the run has no submission; the run itself
    // must exist.
    std::optional<RunSubmission> submission() { return await(repository().getRun(u"june"_s))->run.submission; }

    // Submits, moving the clock on by the engine's interval whenever the submission waits
    // to poll, until it ends.
    FpsSubmissionOutcome submitAndPoll(bool confirmed = false)
    {
        QCoro::Task<FpsSubmissionOutcome> task = submitPayRunFps(*container, u"june"_s, confirmed);
        std::optional<FpsSubmissionOutcome> outcome;
        // The task and the target come in as parameters, which a coroutine keeps in its own frame
        // across its suspensions; captures would stay behind in the lambda object.
        auto finish = [](QCoro::Task<FpsSubmissionOutcome> running, std::optional<FpsSubmissionOutcome>* into) -> QCoro::Task<> {
            FpsSubmissionOutcome result = co_await std::move(running);
            *into = std::move(result);
        };
        QCoro::Task<> finishing = finish(std::move(task), &outcome);
        // The turns are bounded so that a submission that never ends fails the test instead of
        // hanging it. Each turn runs the event loop until there is a result or a timer to fire,
        // then jumps the clock past one interval.
        for (int turn = 0; turn < 200 && !outcome; ++turn) {
            processUntil([&] { return outcome.has_value() || timers.pending() > 0; }, 3000);
            if (timers.pending() > 0)
                timers.advance(10s);
        }
        // EXPECT and not ASSERT, as ASSERT needs a function returning void. Without an outcome the
        // caller gets a default one and its own checks go on.
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(FpsSubmissionOutcome{});
    }

    // The entries in their serialised form, so a search of them covers every field that would be
    // written out.
    QStringList journalTexts()
    {
        QStringList texts;
        for (const OperationEntry& entry : container->read(operationJournalProvider)->entries())
            texts << QString::fromUtf8(entry.toBytes());
        return texts;
    }

    test::TestPki* pki = nullptr;
    std::unique_ptr<fakes::FakeRtiEngine> engine;
    test::ManualTimers timers{now};
};

// On the manual clock: submit at 0 s, nothing at 9 s, a first poll at 10 s that finds no result
// yet, a second at 20 s that gets the response, then the delete that clears it from the engine.
TEST_F(FpsSubmissionTest, TheAcknowledgementIsPolledAtItsIntervalUntilTheResponse)
{
    QCoro::Task<FpsSubmissionOutcome> task = submitPayRunFps(*container, u"june"_s);
    // A pending timer shows that the submit was answered and the first poll is being waited for.
    // The run is already stored as sent by then, before any poll.
    ASSERT_TRUE(processUntil([&] { return timers.pending() > 0; }));
    EXPECT_EQ(engine->functions(), QStringList{u"submit"_s});
    EXPECT_EQ(submission()->state, RunSubmission::State::sent);
    timers.advance(9s);
    // Gives the event loop real time in which a poll sent too early would reach the engine and be
    // counted.
    test::processFor(50);
    EXPECT_EQ(engine->functions(), QStringList{u"submit"_s}) << "no poll before the interval";
    timers.advance(1s);
    // Both conditions matter: the poll may have arrived before its answer has set the next timer,
    // and advancing the clock then would leave that timer unfired.
    ASSERT_TRUE(processUntil([&] { return engine->functions().size() == 2 && timers.pending() > 0; }));
    timers.advance(10s);
    const FpsSubmissionOutcome outcome = await(std::move(task));

    EXPECT_TRUE(outcome.result.success) << outcome.result.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(outcome.result.correlationId, engine->submissions().first().correlationId);
    EXPECT_EQ(engine->functions(), (QStringList{u"submit"_s, u"poll"_s, u"poll"_s, u"delete"_s}));
    EXPECT_TRUE(engine->submissions().first().problems.isEmpty());
    const RunSubmission recorded = *submission();
    EXPECT_TRUE(recorded.isAccepted());
    EXPECT_EQ(recorded.correlationId, outcome.result.correlationId);
    EXPECT_EQ(recorded.message, u"Thank you for your submission"_s);
    EXPECT_EQ(recorded.device, u"till-1"_s);
    // The finished operation is kept in the journal, closed; find must still return it for this to
    // be read.
    EXPECT_FALSE(container->read(operationJournalProvider)->find(kFpsSubmissionKind, u"june"_s)->isOpen());

    // The password went to the engine only.
    EXPECT_TRUE(engine->received().first().body.contains(kGatewayPassword.toUtf8()));
    EXPECT_FALSE(journalTexts().join(u'\n').contains(kGatewayPassword));
    EXPECT_FALSE(platform::CrashLog::read().value_or(QString()).contains(kGatewayPassword));
}

// Both refusals come back as an error message in the outcome, not as an exception. The credentials
// are restored in between, since without them the first refusal would hide the second.
TEST_F(FpsSubmissionTest, NothingIsSentWithoutCredentialsOrAnEmployeesDetails)
{
    await(container->read(hmrcRtiServiceProvider)->clearGovGatewayCredentials());
    EXPECT_EQ(submitAndPoll().result.errorMessage, u"Government Gateway credentials not set. Go to Payroll Settings."_s);
    await(container->read(hmrcRtiServiceProvider)->saveGovGatewayCredentials(u"GG-USER"_s, kGatewayPassword));
    Employee ann = await(repository().getAllEmployees()).records.first();
    ann.gender.reset();
    await(repository().saveEmployee(ann));
    EXPECT_EQ(submitAndPoll().result.errorMessage, u"Can't send to HMRC: Ann Lee has no gender recorded."_s);
    // Neither refusal left a trace: no request, no submission on the run and no journal entry that
    // a later attempt would have to resolve.
    EXPECT_TRUE(engine->received().isEmpty());
    EXPECT_FALSE(submission().has_value());
    EXPECT_TRUE(container->read(operationJournalProvider)->entriesOf(kFpsSubmissionKind).isEmpty());
}

TEST_F(FpsSubmissionTest, ASendWithoutAnAnswerIsLookedForAndPolledNeverSentAgain)
{
    // The stand-in does the work of a lost answer's request, and not that of a stalled or
    // failed one.
    struct Row {
        Fault fault;
        // Whether the engine kept the submission although the sender got no usable answer; it
        // decides which branch below applies. An empty message leaves the error text unchecked.
        bool heard;
        QString message;
    };
    for (const Row& row : {Row{Fault::stall, false, QString()}, Row{Fault::lostAnswer, true, QString()},
             Row{Fault::serverError, false, u"HTTP 500: Internal Server Error"_s}}) {
        SCOPED_TRACE(int(row.fault));
        // The rows share one run, so its submission is emptied to make each row start as a first
        // send.
        await(repository().updateRunFields(u"june"_s, {{PayrollRun::kSubmission, QVariant()}}));
        // The engine's list of calls grows over the rows, so counts are relative. The stalled row
        // goes from 0 to 2 submits, the lost answer from 2 to 3 and the server error from 3 to 5.
        const qsizetype before = engine->functions().count(u"submit"_s);
        engine->faultNext(u"submit"_s, row.fault);
        const FpsSubmissionOutcome failed = submitAndPoll();
        EXPECT_FALSE(failed.result.success);
        if (!row.message.isEmpty()) {
            EXPECT_EQ(failed.result.errorMessage, row.message);
        }
        // Even an HTTP 500 is stored as unknown, not as rejected: an error answer does not prove
        // the submission wasn't taken. This state is what the next attempt has to resolve before
        // sending.
        EXPECT_EQ(submission()->state, RunSubmission::State::outcomeUnknown);

        const FpsSubmissionOutcome resumed = submitAndPoll();
        if (row.heard) {
            EXPECT_TRUE(resumed.result.success) << resumed.result.errorMessage.value_or(QString()).toStdString();
            EXPECT_EQ(engine->functions().count(u"submit"_s), before + 1) << "found in the list, polled, not sent again";
            EXPECT_TRUE(submission()->isAccepted());
        } else {
            // The engine did not keep it: only a person's yes sends it again.
            ASSERT_TRUE(resumed.confirm.has_value());
            // Asking for confirmation sent nothing; the second submit comes only from the
            // confirmed call that follows.
            EXPECT_EQ(engine->functions().count(u"submit"_s), before + 1);
            EXPECT_TRUE(submitAndPoll(true).result.success);
            EXPECT_EQ(engine->functions().count(u"submit"_s), before + 2);
        }
    }
    EXPECT_TRUE(engine->functions().contains(u"list"_s));
}

TEST_F(FpsSubmissionTest, TheEnginesErrorIsRecordedAndAnAcceptedRunAsksBeforeItGoesAgain)
{
    // The first poll already brings the result, which keeps the four attempts below short.
    engine->setPollsBeforeAnswer(0);
    engine->rejectNext(u"Duplicate submission for this period."_s);
    const FpsSubmissionOutcome rejected = submitAndPoll();
    EXPECT_FALSE(rejected.result.success);
    EXPECT_EQ(rejected.result.errorMessage, u"Duplicate submission for this period."_s);
    // The engine's refusal is a known result, unlike the lost answers above, so the run can be
    // sent again without a question.
    EXPECT_EQ(submission()->outcome, RunSubmission::Outcome::rejected);

    EXPECT_TRUE(submitAndPoll().result.success) << "a rejected run is sent again without asking";
    const FpsSubmissionOutcome asked = submitAndPoll();
    ASSERT_TRUE(asked.confirm.has_value());
    EXPECT_TRUE(asked.confirm->contains(u"HMRC accepted this pay run's submission on 2 Jun 2025 10:00 (Thank you for your submission)"_s))
        << asked.confirm->toStdString();
    // Two submits, the rejected one and the accepted one: the attempt that asked sent none.
    // Confirming it makes the third.
    EXPECT_EQ(engine->functions().count(u"submit"_s), 2);
    EXPECT_TRUE(submitAndPoll(true).result.success);
    EXPECT_EQ(engine->functions().count(u"submit"_s), 3);
}

} // namespace
