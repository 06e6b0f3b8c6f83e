// Pay runs and their payment submissions as a state machine: two devices save runs (and
// edit earlier ones) and submit them to one stand-in of the tax authority's engine,
// meeting refused, lost and killed writes of the store (before the claim, or after the
// engine heard the submission), lost acknowledgements, stalled polls and business
// errors, with starts again on the same disk. After every command: no run reached the
// engine more often than it was sent with leave (a first send, a send after a rejection,
// or one a person confirmed); the outcome a run records is the engine's; and every run's
// year to date is its own pay plus that of its tax year's earlier runs.
#include "fakes/fake_rti_engine.h"
#include "models/people/payroll_config.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "platform/memory_secure_store.h"
#include "providers/operation_journal.h"
#include "providers/people/fps_submission.h"
#include "providers/people/hmrc_rti_provider.h"
#include "providers/people/pay_run_save.h"
#include "providers/people/people_repositories.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "services/people/tax_year.h"
#include "support/commit_fault_store.h"
#include "support/core/shop_devices.h"
#include "support/source_tree.h"
#include "support/state_machine_runs.h"
#include "support/test_pki.h"
#include "support/wait.h"
#include "utils/pence.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/state.h>

#include <QHash>
#include <QNetworkAccessManager>

#include <map>
#include <memory>
#include <vector>

using namespace ravelin;
using namespace Qt::StringLiterals;
using test::await;
using test::processUntil;

namespace {

constexpr int kFpsDevices = 2;
const QString kFpsPassword = u"Gateway-S3cret!"_s;
// Ids and payment dates go together by index: 0 is run-may, paid on 30 May. The dates differ, so
// check can count the engine's submissions by date. All three fall after 6 April 2025, in one UK
// tax year, so July's year to date takes in May and June.
const char* const kFpsRunIds[] = {"run-may", "run-jun", "run-jul"};
const QDate kFpsPaid[] = {QDate(2025, 5, 30), QDate(2025, 6, 30), QDate(2025, 7, 31)};

using FpsStoreFault = test::CommitFault;
const char* const* const kFpsStoreFaultNames = test::kCommitFaultNames;

// The order matters: SubmitRun casts a drawn number to a value, and show uses the value as an
// index into the names below. A new value needs a name there and a higher upper bound in the draw.
enum class FpsEngineFault { none, lostAcknowledgement, stalledPoll, businessError };
const char* const kFpsEngineFaultNames[] = {"none", "a lost acknowledgement", "a stalled poll", "a business error"};

// Empty, as no command has a precondition or changes a model; what is expected is counted in
// FpsWorld's leave.
struct FpsModel {};

QString runIdOf(int index) { return QString::fromLatin1(kFpsRunIds[index]); }

// Member order is lifetime here: devices is declared after the network, the stores and the engine,
// so it is destroyed before them. Callbacks given to the devices capture this, so a world has to
// stay where it was built.
struct FpsWorld {
    QNetworkAccessManager network;
    // One flag shared by the fault stores of both devices; run watches it to learn of a kill and
    // clears it before the restart.
    std::shared_ptr<bool> killed = std::make_shared<bool>(false);
    std::map<QString, std::shared_ptr<test::CommitFaultStore>> stores; // by device id, the live start's
    // Every start's, stopped or live: their kills' waits end as the devices go.
    std::vector<std::shared_ptr<test::CommitFaultStore>> everyStart;
    std::unique_ptr<fakes::FakeRtiEngine> engine;
    std::shared_ptr<platform::MemorySecureStore> secrets = std::make_shared<platform::MemorySecureStore>();
    std::unique_ptr<test::ShopDevices> devices;
    // Per run, the sends the devices were given leave to make.
    QHash<QString, int> leave;
    int saves = 0;

    explicit FpsWorld(test::TestPki& pki)
    {
        engine = std::make_unique<fakes::FakeRtiEngine>(
            pki.serverConfiguration(), test::sourcePath(u"tests/fakes/rti/FullPaymentSubmission.xsd"_s));
        engine->setCredentials(u"GG-USER"_s, kFpsPassword);
        engine->setPollInterval(0);
        HmrcRtiOptions options;
        options.testEngine = engine->baseUrl();
        options.channel = {u"1234"_s, u"Ravelin"_s, u"0.1.0"_s};
        options.network = &network;
        options.tls = pki.clientConfiguration();
        options.secrets = secrets;
        // Short, so that a lost acknowledgement or a stalled poll is given up long before the 15
        // seconds that run waits for the work.
        options.timeoutMs = 400;
        await(secrets->write(HmrcRtiService::kUserIdKey, u"GG-USER"_s));
        await(secrets->write(HmrcRtiService::kPasswordKey, kFpsPassword));
        test::ShopDevices::Options setup;
        // Both devices, and their later starts, are given this one service and this one secret
        // store, so the gateway login outlasts a restart.
        setup.extra = {state::overrideWithValue(listenerStoreIdProvider, test::ShopDevices::kStoreId),
            state::overrideWithValue(hmrcRtiServiceProvider, std::make_shared<HmrcRtiService>(std::move(options))),
            state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(secureStoreProvider, secrets)};
        // A restarted device comes with a new store under the same id. Replacing the map's entry
        // makes store(i) arm the running start, while everyStart keeps the earlier one alive for
        // endKills to stop.
        setup.wrapStore = [this](std::shared_ptr<platform::DocumentStore> own, const QString& deviceId) {
            auto store = std::make_shared<test::CommitFaultStore>(std::move(own), killed);
            stores[deviceId] = store;
            everyStart.push_back(store);
            return std::shared_ptr<platform::DocumentStore>(store);
        };
        setup.endKills = [this] {
            for (const auto& store : everyStart)
                store->stop();
        };
        devices = std::make_unique<test::ShopDevices>(std::move(setup));
        state::ProviderContainer& first = devices->device(0);
        PayrollConfig config;
        config.payeReference = u"123/AB456"_s;
        config.accountsOfficeRef = u"123PA00012345"_s;
        await(first.read(payrollConfigRepositoryProvider)->savePayrollConfig(config));
        await(first.read(payrollRepositoryProvider)->saveEmployee(employee()));
        // May and June are saved; July is not yet.
        for (int index = 0; index < 2; ++index)
            await(savePayRun(first, runToSave(index), {employee()}));
    }
    ~FpsWorld()
    {
        // The devices go before the engine they may still be waiting on.
        devices.reset();
    }

    static Employee employee()
    {
        Employee ann;
        ann.id = u"ann"_s;
        ann.name = u"Ann Lee"_s;
        ann.gender = Gender::female;
        ann.contractedHoursPerWeek = 30;
        ann.taxCode = u"1257L"_s;
        ann.startDate = QDateTime(QDate(2024, 1, 8), QTime(0, 0));
        ann.lastUpdated = ann.startDate;
        return ann;
    }
    // Device 0 is "till-1". Look the store up afresh after a restart, since a reference taken
    // earlier is to the stopped start's store; at throws for a device that never started.
    test::CommitFaultStore& store(int i) { return *stores.at(QStringLiteral("till-%1").arg(i + 1)); }
    FirestorePayrollRepository& repository() { return *devices->device(0).read(payrollRepositoryProvider); }

    // Builds a run as a person would enter it. Neither a submission nor ytdGross is set, so the
    // year to date that check reads back is what savePayRun worked out. The ids depend on the
    // index alone, so building an index again gives an edit of the same run.
    PayrollRun runToSave(int index)
    {
        PayrollRun run;
        run.id = runIdOf(index);
        run.paymentDate = QDateTime(kFpsPaid[index], QTime(0, 0));
        run.periodStart = QDateTime(QDate(kFpsPaid[index].year(), kFpsPaid[index].month(), 1), QTime(0, 0));
        run.periodEnd = run.paymentDate;
        run.createdAt = QDateTime(kFpsPaid[index], QTime(9, 0));
        PayrollEntry entry;
        entry.id = run.id + u"-ann"_s;
        entry.employeeId = u"ann"_s;
        entry.employeeName = u"Ann Lee"_s;
        // A different gross pay at each call, so that an edit really moves the later totals: the
        // constructor's May and June get 1010 and 1020, the next run built gets 1030.
        entry.grossPay = 1000 + 10 * ++saves;
        entry.paye = 50;
        entry.employeeNi = 20;
        entry.employerNi = 30;
        run.entries = {entry};
        return run;
    }

    // Runs the work on the device until it ends or the kill waited for strikes; then
    // starts the killed device again. Work a kill left waiting ends as the devices go.
    void run(int i, std::function<QCoro::Task<>(state::ProviderContainer&)> work)
    {
        // The lambda captures nothing and takes the work as a parameter: parameters are kept in
        // the coroutine's frame, while captures would be gone with the temporary lambda at its
        // first suspension. The work's own captures live on in that frame too.
        const std::shared_ptr<const bool> done = devices->start(
            [](state::ProviderContainer& device, std::function<QCoro::Task<>(state::ProviderContainer&)> work) -> QCoro::Task<> {
                try {
                    co_await work(device);
                } catch (const std::exception& e) {
                    // A failure is a normal end under an injected fault, so it is only logged;
                    // check then judges what the store and the engine hold.
                    RC_LOG() << "failed: " << errorMessage(e).toStdString() << "\n";
                }
            }(devices->device(i), std::move(work)));
        RC_ASSERT(processUntil([&] { return *done || *killed; }, 15000));
        // A fault whose write or call did not come would otherwise strike a later command or
        // check's own reads and writes. This comes before the restart, which puts another store in
        // the map.
        store(i).disarm();
        engine->clearFaults();
        // The flag is cleared first because the new start's store shares it; left set, the next
        // run would end at once and restart its device for nothing.
        if (*killed) {
            *killed = false;
            devices->restart(i);
        }
    }

    // Empty when the run was not saved yet, as July is at the start.
    std::optional<PayrollRun> stored(const QString& id)
    {
        const std::optional<FirestorePayrollRepository::StoredRun> found = await(repository().getRun(id));
        return found ? std::optional<PayrollRun>(found->run) : std::nullopt;
    }

    void check()
    {
        const QList<PayrollRun> runs = await(repository().getAllRuns()).records;
        for (int index = 0; index < 3; ++index) {
            const QString date = kFpsPaid[index].toString(Qt::ISODate);
            int heard = 0;
            for (const fakes::FakeRtiEngine::Submission& each : engine->submissions())
                heard += each.paymentDate == date ? 1 : 0;
            // Leave is an upper limit, since a send with leave may fail before the engine hears
            // it. A run without leave counts as 0, so one arrival already fails. After a first
            // send whose acknowledgement was lost, leave and heard are both 1; an unconfirmed
            // second press adds no leave, so a second arrival gives 2 against 1.
            RC_ASSERT(heard <= leave.value(runIdOf(index)));
        }
        for (const PayrollRun& run : runs) {
            // The outcome recorded is the engine's.
            if (run.submission && run.submission->correlationId) {
                const auto& heard = engine->submissions();
                const auto found = std::find_if(heard.begin(), heard.end(),
                    [&](const fakes::FakeRtiEngine::Submission& each) { return each.correlationId == run.submission->correlationId; });
                RC_ASSERT(found != heard.end());
                // A run still waiting for its answer has no outcome to compare, though its
                // correlation id must already be one the engine gave. Schema problems and a
                // business error both count as not accepted.
                if (run.submission->state == RunSubmission::State::answered) {
                    const bool accepted = found->problems.isEmpty() && !found->businessError;
                    RC_ASSERT(run.submission->isAccepted() == accepted);
                }
            }
            // The year to date is the run's own pay and that of the tax year's earlier runs.
            qint64 before = 0;
            // With May at 1010, June at 1020 and July at 1030, July's year to date is 3060. If May
            // is then saved again at 1040, June has to become 2060 and July 3090, so an edit that
            // leaves later runs alone fails here. Sums are in whole pence, which keeps
            // floating-point error out of the comparison.
            for (const PayrollRun& other : runs) {
                if (other.id != run.id && taxYearStartFor(other.paymentDate.date()) == taxYearStartFor(run.paymentDate.date())
                    && PayrollRun::paidBefore(other, run))
                    before += pence::fromPounds(other.entries.value(0).grossPay);
            }
            RC_ASSERT(pence::fromPounds(run.entries.value(0).ytdGross) == before + pence::fromPounds(run.entries.value(0).grossPay));
        }
    }
};

using FpsCommand = rc::state::Command<FpsModel, FpsWorld>;

// Draws from low up to but not including high. RapidCheck narrows inRange at small sizes, so
// without the fixed nominal size the early runs would draw little but the lowest value: device 0,
// run-may, no fault. The star draws at once, so this works only inside a running property.
int fpsPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

struct SaveRun : FpsCommand {
    int device = fpsPick(0, kFpsDevices);
    int runIndex = fpsPick(0, 3);
    FpsStoreFault fault = FpsStoreFault(fpsPick(0, 5));
    void run(const FpsModel&, FpsWorld& world) const override
    {
        const PayrollRun saving = world.runToSave(runIndex);
        // The fragment names no run, so the fault can meet a write of any pay run, including a
        // later one whose year to date the save changes.
        world.store(device).arm(u"payroll_runs"_s, fault);
        world.run(device, [saving](state::ProviderContainer& on) -> QCoro::Task<> {
            const QList<Employee> employees{FpsWorld::employee()};
            co_await savePayRun(on, saving, employees);
        });
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Save(device " << device << ", " << kFpsRunIds[runIndex] << ", " << kFpsStoreFaultNames[int(fault)] << ")";
    }
};

// Works out leave from the stored run before anything is sent, then brings up to one engine fault
// and one store fault to the same submission, so the two can meet.
struct SubmitRun : FpsCommand {
    int device = fpsPick(0, kFpsDevices);
    int runIndex = fpsPick(0, 3);
    FpsEngineFault engineFault = FpsEngineFault(fpsPick(0, 4));
    FpsStoreFault storeFault = FpsStoreFault(fpsPick(0, 5));
    // 0: at the claim, before the engine hears the run; 1: at the write after it heard it.
    int atWrite = fpsPick(0, 2);
    // True for one draw in four.
    bool confirmed = fpsPick(0, 4) == 0;
    void run(const FpsModel&, FpsWorld& world) const override
    {
        const QString id = runIdOf(runIndex);
        // A run that is not stored gets no leave, so submitting it must not reach the engine.
        if (const std::optional<PayrollRun> before = world.stored(id)) {
            const std::optional<RunSubmission>& sent = before->submission;
            const bool rejected = sent && sent->state == RunSubmission::State::answered && !sent->isAccepted();
            // At most one send per command, even when the run was rejected and the person also
            // confirmed. A run claimed or sent but not yet answered gets none without
            // confirmation, because the engine may already have heard it.
            if (!sent || rejected || confirmed)
                world.leave[id] += 1;
        }
        switch (engineFault) {
        case FpsEngineFault::lostAcknowledgement:
            // The engine has heard the run but the device is not told, so the submission still
            // counts in check.
            world.engine->faultNext(u"submit"_s, fakes::FakeRtiEngine::Fault::lostAnswer);
            break;
        case FpsEngineFault::stalledPoll:
            world.engine->faultNext(u"poll"_s, fakes::FakeRtiEngine::Fault::stall);
            break;
        case FpsEngineFault::businessError:
            world.engine->rejectNext(u"The employer reference is not known."_s);
            break;
        case FpsEngineFault::none:
            break;
        }
        // The run's id narrows the fault to this run's own writes, so that atWrite counts those
        // alone.
        world.store(device).arm(u"payroll_runs/"_s + id, storeFault, atWrite);
        // Copied so that the work does not hold a pointer to this command: work left waiting by a
        // kill stays until the devices go, which can be after the command.
        const bool yes = confirmed;
        world.run(device, [id, yes](state::ProviderContainer& on) -> QCoro::Task<> {
            const FpsSubmissionOutcome outcome = co_await submitPayRunFps(on, id, yes);
            // A refusal or a question for the person comes back in the outcome and is not thrown,
            // so run's own log would miss it.
            RC_LOG() << "submitted: " << outcome.result.success << " "
                     << outcome.result.errorMessage.value_or(outcome.confirm.value_or(QString())).toStdString() << "\n";
        });
        world.check();
    }
    void show(std::ostream& os) const override
    {
        os << "Submit(device " << device << ", " << kFpsRunIds[runIndex] << ", " << kFpsEngineFaultNames[int(engineFault)]
           << ", " << kFpsStoreFaultNames[int(storeFault)] << " at write " << atWrite << (confirmed ? ", confirmed" : "") << ")";
    }
};

struct RestartDevice : FpsCommand {
    int device = fpsPick(0, kFpsDevices);
    void run(const FpsModel&, FpsWorld& world) const override
    {
        world.devices->restart(device);
        world.check();
    }
    void show(std::ostream& os) const override { os << "Restart(device " << device << ")"; }
};

// Lets a claim left by a killed submission grow old, so that a later submission can meet it in
// that state.
struct AgeClaims : FpsCommand {
    void run(const FpsModel&, FpsWorld& world) const override
    {
        world.devices->advance(std::chrono::minutes(20));
        world.check();
    }
    void show(std::ostream& os) const override { os << "Age(20 minutes)"; }
};

TEST(FpsSubmissionStateMachine, NoRunGoesTwiceUnaskedAndEveryOutcomeAndYearToDateHolds)
{
    // Without test certificates the engine cannot be served, so the test is skipped before any
    // world is built.
    test::TestPki* pki = test::TestPki::shared();
    if (!pki)
        GTEST_SKIP() << test::TestPki::skipReason().toStdString();
    test::checkStateMachine(
        [pki] {
            FpsWorld world(*pki);
            // A type listed more often is drawn more often: submissions are three of the seven
            // entries, saves two.
            rc::state::check(FpsModel{}, world,
                rc::state::gen::execOneOfWithArgs<SaveRun, SaveRun, SubmitRun, SubmitRun, SubmitRun, RestartDevice, AgeClaims>());
            // Without faults, and once every claim is old, each stored run gets an outcome.
            world.devices->advance(std::chrono::minutes(20));
            for (int index = 0; index < 3; ++index) {
                const QString id = runIdOf(index);
                if (!world.stored(id))
                    continue;
                world.leave[id] += 1;
                // Sent as confirmed, with leave counted first, because an earlier fault may have
                // left the run in doubt, and an unconfirmed press could then end with a question
                // and no answer.
                world.run(0, [id](state::ProviderContainer& on) -> QCoro::Task<> {
                    const FpsSubmissionOutcome outcome = co_await submitPayRunFps(on, id, true);
                    RC_LOG() << "finally: " << outcome.result.errorMessage.value_or(QString()).toStdString() << "\n";
                });
                const std::optional<PayrollRun> after = world.stored(id);
                RC_ASSERT(after->submission.has_value());
                // A rejection is an answer too: the run has to reach an outcome, not to be
                // accepted, and the last check compares that outcome with the engine's.
                RC_ASSERT(after->submission->state == RunSubmission::State::answered);
            }
            world.check();
        },
        test::StateMachineRuns{25, 8});
}

} // namespace
