/*
 * Sends a pay run's FPS to HMRC as a chain of steps that can be resumed: claim the run, send, poll
 * for the outcome, record it on the run, delete the engine's answer. Progress is kept twice, in
 * this device's journal entry and in the run's submission field, which other devices read.
 * submitPayRunFps finds an open entry or has begin make one, and carryOn does the steps not yet
 * done. The risky steps are journalled as unknown before they are tried, so a later call looks for
 * a lost submission instead of sending it twice.
 */
#include "providers/people/fps_submission.h"

#include "platform/crash_log.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "platform/one_shot_timer_wait.h"
#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/people/hmrc_rti_provider.h"
#include "providers/people/payroll_runs_provider.h"
#include "providers/people/people_repositories.h"
#include "repositories/people/firestore_payroll_config_repository.h"
#include "repositories/people/firestore_payroll_repository.h"
#include "services/people/pay_run_figures.h"
#include "services/people/tax_year.h"
#include "state/provider_container.h"
#include "utils/people/payroll_text.h"

#include <QLocale>

#include <chrono>

namespace ravelin {

namespace {

using FpsOutcome = OperationStep::Outcome;
using StoredRun = FirestorePayrollRepository::StoredRun;

// These names are the keys by which a journal entry finds its steps. Renaming one would make open
// entries look as if that step had never been done, so a sent run could be sent again.
const QString kClaimStep = QStringLiteral("claim");
const QString kSendStep = QStringLiteral("send");
const QString kPollStep = QStringLiteral("poll");
const QString kRecordStep = QStringLiteral("record");
const QString kDeleteStep = QStringLiteral("delete");

// A wait comes before each poll, so with an interval of 2 seconds 30 polls take at least 60
// seconds before the outcome is reported as pending.
constexpr int kMaxPolls = 30;
// 900 seconds: another device's claim made 10 minutes ago (600) still blocks this one, while one
// made 20 minutes ago (1200) may be taken over.
constexpr qint64 kStaleClaimSeconds = 15 * 60;

// A refusal before anything reached the engine or the run: the message is the outcome's.
class FpsRefusal : public Error {
public:
    using Error::Error;
};

// The run changed since the entry's body was prepared, and this device's claim never
// reached it: the entry is forgotten and the submission begun again from the run as it
// is now.
class FpsPreparedStale : public Error {
public:
    FpsPreparedStale() : Error(QStringLiteral("The pay run changed while it was being prepared.")) {}
};

// What one call works with, passed by reference through the coroutines below. It lives in the
// frame of submitPayRunFps, which awaits them all, so the references hold across their waits. It
// is filled by position there, so a new member must keep to that order.
struct FpsRun {
    state::ProviderContainer& container;
    std::shared_ptr<HmrcRtiService> service;
    std::shared_ptr<OperationJournal> journal;
    std::shared_ptr<FirestorePayrollRepository> runs;
    std::function<QDateTime()> clock;
    QString deviceId;
    platform::OneShotTimerFactory timers;
    bool confirmed = false;
    // The last answer's body, for the result.
    QString rawResponse;
};

// The 36 characters of a UUID less its four hyphens: 32 hexadecimal digits in capitals.
QString newTransactionId() { return platform::uuidV4().remove(u'-').toUpper(); }

// A missing key gives an empty text, not an error, and callers treat empty as absent.
QString inputText(const OperationEntry& entry, const char* key) { return entry.inputs.value(QLatin1String(key)).toString(); }
QString producedText(const OperationStep& step, const char* key) { return step.produced.value(QLatin1String(key)).toString(); }

bool testEngine(const OperationEntry& entry) { return entry.inputs.value(QLatin1String("test")).toBool(); }

// The id on the send step comes first, because a confirmed second send has an id of its own there
// while the inputs still hold the first one. Before any send the step has none and the prepared id
// is used.
QString transactionIdOf(const OperationEntry& entry)
{
    const QString sent = producedText(entry.step(kSendStep), "transactionId");
    return sent.isEmpty() ? inputText(entry, "transactionId") : sent;
}

FpsBody bodyOf(const OperationEntry& entry)
{
    return {inputText(entry, "body").toUtf8(), inputText(entry, "irMark"),
        {inputText(entry, "officeNumber"), inputText(entry, "officeReference")}};
}

// Builds the step from nothing, so whatever an earlier step of that name had produced must be
// passed in again to be kept. The time is given for steps whose outcome is unknown.
OperationStep fpsStep(const QString& name, FpsOutcome outcome, QJsonObject produced, std::optional<QDateTime> since = {})
{
    return {name, outcome, std::move(since), std::move(produced)};
}

QString whenText(const QDateTime& at)
{
    return payroll_text::day(at.date()) + u' ' + QLocale(QLocale::English, QLocale::UnitedKingdom).toString(at.time(), QStringLiteral("HH:mm"));
}

FpsSubmissionOutcome failedOutcome(QString message, QString raw = {})
{
    FpsSubmissionOutcome outcome;
    outcome.result.errorMessage = std::move(message);
    outcome.result.rawResponse = std::move(raw);
    return outcome;
}

// The run's submission as this device records it now.
RunSubmission submissionOf(const FpsRun& fps, const OperationEntry& entry, RunSubmission::State state)
{
    RunSubmission submission;
    submission.state = state;
    submission.transactionId = transactionIdOf(entry);
    const OperationStep send = entry.step(kSendStep);
    // An empty id leaves the field unset, so alreadyAnswered cannot take two submissions for the
    // same one because both lack an id.
    if (const QString id = producedText(send, "correlationId"); !id.isEmpty())
        submission.correlationId = id;
    if (const QString endPoint = producedText(send, "endPoint"); !endPoint.isEmpty())
        submission.responseEndPoint = endPoint;
    submission.device = fps.deviceId;
    submission.at = fps.clock();
    return submission;
}

// Whether the run already holds the outcome of this submission (another device had it
// first), which a later step must not put back to an earlier state.
bool alreadyAnswered(const std::optional<RunSubmission>& stored, const RunSubmission& submission)
{
    // An answered submission may replace an answered one; what is held back is a late sending,
    // sent or unknown state.
    if (!stored || stored->state != RunSubmission::State::answered || submission.state == RunSubmission::State::answered)
        return false;
    // Either id is enough for a match, and an unset one matches nothing. A new submission of a run
    // answered before has a new transaction id, so the old answer does not hold it back.
    return (stored->transactionId && stored->transactionId == submission.transactionId)
        || (stored->correlationId && stored->correlationId == submission.correlationId);
}

// The run's submission field, under the version read, so that another device's outcome
// recorded meanwhile is never put back (three rounds at most).
QCoro::Task<> writeSubmission(FpsRun& fps, QString runId, RunSubmission submission)
{
    constexpr int kSubmissionRounds = 3;
    for (int round = 1;; ++round) {
        // Read again in each round, since a refused write means that the version held is out of
        // date and the run may have been answered meanwhile.
        const std::optional<StoredRun> stored = co_await fps.runs->getRun(runId);
        if (!stored)
            throw Error(QStringLiteral("This pay run no longer exists."));
        if (!alreadyAnswered(stored->run.submission, submission)) {
            QVariantMap fields{{PayrollRun::kSubmission, submission.toMap()}};
            const std::optional<QString> version = stored->updateTime;
            try {
                co_await fps.runs->updateRunFields(runId, std::move(fields), version);
            } catch (const platform::WritePreconditionError&) {
                // The third refusal goes to the caller; after the first two the run is read and
                // judged afresh.
                if (round == kSubmissionRounds)
                    throw;
                continue;
            }
        }
        // Read back even when nothing was written, so the list also shows an outcome that another
        // device recorded.
        const std::optional<StoredRun> shown = co_await fps.runs->getRun(runId);
        if (shown)
            fps.container.notifier(payrollRunsProvider).show({shown->run});
        co_return;
    }
}

// The claim: the run marked as being sent by this device, under the version its body was
// prepared from. A claim already made (the program ended after it) is found on the run.
QCoro::Task<> claim(FpsRun& fps, OperationEntry& entry)
{
    const QString runId = entry.id;
    const std::optional<StoredRun> stored = co_await fps.runs->getRun(runId);
    if (!stored)
        throw FpsRefusal(QStringLiteral("This pay run no longer exists."));
    const std::optional<RunSubmission>& now = stored->run.submission;
    // The device alone would not do: an earlier submission from this device has another
    // transaction id and must not pass for this claim.
    const bool ours = now && now->device == fps.deviceId && now->transactionId == transactionIdOf(entry);
    if (!ours) {
        // The body was built from the run at this version. Any write since, even one that leaves
        // the pay alone, makes the body out of date.
        if (stored->updateTime != inputText(entry, "runVersion"))
            throw FpsPreparedStale();
        // Journalled before the run is touched. If the program ends between the two writes, the
        // next call finds the entry with its transaction id and can tell from the run whether the
        // claim arrived.
        entry.setStep(fpsStep(kClaimStep, FpsOutcome::unknown, {}, fps.clock()));
        co_await fps.journal->write(entry);
        const RunSubmission claimed = submissionOf(fps, entry, RunSubmission::State::sending);
        QVariantMap fields{{PayrollRun::kSubmission, claimed.toMap()}};
        const QString version = stored->updateTime;
        try {
            // The version is checked again by the write itself, which catches a change made after
            // the read above; of two devices claiming from the same version, one is refused.
            co_await fps.runs->updateRunFields(runId, std::move(fields), version);
        } catch (const platform::WritePreconditionError&) {
            throw FpsPreparedStale();
        }
    }
    entry.setStep(fpsStep(kClaimStep, FpsOutcome::done, {}));
    co_await fps.journal->write(entry);
    const std::optional<StoredRun> shown = co_await fps.runs->getRun(runId);
    if (shown)
        fps.container.notifier(payrollRunsProvider).show({shown->run});
}

// The outcome of the send or the poll, and what it said.
void markAnswered(OperationStep& step, const RtiAnswer& answer)
{
    step.outcome = FpsOutcome::done;
    step.unknownSince.reset();
    // Anything but accepted is noted as rejected, including the failed answers that
    // answeredOutcome lets through.
    step.produced.insert(QStringLiteral("outcome"),
        answer.kind == RtiAnswer::Kind::accepted ? QStringLiteral("accepted") : QStringLiteral("rejected"));
    step.produced.insert(QStringLiteral("message"), answer.message);
}

// Tells a final answer from a lost one. A failed request with status 400 to 499 counts as final,
// so 404 is recorded as a rejection; 503, or a failure with no such status, leaves the outcome
// unknown and is looked up later.
bool answeredOutcome(const RtiAnswer& answer)
{
    return answer.kind == RtiAnswer::Kind::accepted || answer.kind == RtiAnswer::Kind::rejected
        || (answer.kind == RtiAnswer::Kind::failed && answer.status >= 400 && answer.status < 500);
}

// Sends the body (again only under a new transaction id, after a person confirmed that
// the engine has no record of it). Gives nothing once the send is done; else the outcome
// to report.
QCoro::Task<std::optional<FpsSubmissionOutcome>> send(FpsRun& fps, OperationEntry& entry)
{
    // Asked for before the step is marked unknown, so missing credentials leave the send as it
    // was, to be tried again directly.
    const std::optional<GatewayCredentials> credentials = co_await fps.service->credentials();
    if (!credentials)
        co_return failedOutcome(HmrcRtiService::kNoCredentials);
    // Starts from the step as it stands, so that a transaction id put there by lookUp for a second
    // send is kept and not replaced by the first one.
    OperationStep step = entry.step(kSendStep);
    step.outcome = FpsOutcome::unknown;
    step.unknownSince = fps.clock();
    if (!step.produced.contains(QLatin1String("transactionId")))
        step.produced.insert(QStringLiteral("transactionId"), inputText(entry, "transactionId"));
    entry.setStep(step);
    // The unknown outcome must be in the journal before the request leaves. If the program ends
    // while waiting, the next call goes to lookUp; without this it would send the run again.
    co_await fps.journal->write(entry);
    const FpsBody body = bodyOf(entry);
    const QString transactionId = transactionIdOf(entry);
    const RtiAnswer answer = co_await fps.service->submitFps(body, *credentials, transactionId, testEngine(entry));
    fps.rawResponse = answer.rawResponse;
    if (answer.kind == RtiAnswer::Kind::acknowledged) {
        step.outcome = FpsOutcome::done;
        step.unknownSince.reset();
        step.produced.insert(QStringLiteral("correlationId"), answer.correlationId.value_or(QString()));
        // Kept as text for the polls, and for the delete after them; the service's own address
        // stands in when the acknowledgement names none.
        step.produced.insert(QStringLiteral("endPoint"),
            answer.responseEndPoint.value_or(fps.service->defaultPollAddress(testEngine(entry))).toString());
        step.produced.insert(QStringLiteral("pollInterval"), answer.pollInterval);
        entry.setStep(step);
        co_await fps.journal->write(entry);
        const RunSubmission sent = submissionOf(fps, entry, RunSubmission::State::sent);
        // The journal comes first: should this write fail, the entry already has the send as done
        // and the next call goes on to the poll.
        co_await writeSubmission(fps, entry.id, sent);
        co_return std::nullopt;
    }
    if (answeredOutcome(answer)) {
        markAnswered(step, answer);
        if (answer.correlationId)
            step.produced.insert(QStringLiteral("correlationId"), *answer.correlationId);
        entry.setStep(step);
        // The engine decided at once, so there is nothing to poll for. The poll step takes over
        // the outcome and message because carryOn reads them from there.
        entry.setStep(fpsStep(kPollStep, FpsOutcome::done, step.produced));
        co_await fps.journal->write(entry);
        co_return std::nullopt;
    }
    // No readable answer: the engine may hold it or not.
    entry.problem = answer.message;
    co_await fps.journal->write(entry);
    // Told to the run as well, so that another device also looks for this submission before it
    // sends anything.
    RunSubmission unknown = submissionOf(fps, entry, RunSubmission::State::outcomeUnknown);
    unknown.message = answer.message;
    co_await writeSubmission(fps, entry.id, unknown);
    co_return failedOutcome(answer.message, answer.rawResponse);
}

// A send whose answer never came, looked for in the engine's list by its transaction id:
// found, it is polled for; not found, it is sent again only when a person confirmed.
QCoro::Task<std::optional<FpsSubmissionOutcome>> lookUp(FpsRun& fps, OperationEntry& entry)
{
    const std::optional<GatewayCredentials> credentials = co_await fps.service->credentials();
    if (!credentials)
        co_return failedOutcome(HmrcRtiService::kNoCredentials);
    const RtiAnswer listed = co_await fps.service->listFpsSubmissions(*credentials, testEngine(entry));
    // A list that could not be had proves nothing about the submission, so this stops here and
    // does not go on to the question of sending again.
    if (listed.kind != RtiAnswer::Kind::listed)
        co_return failedOutcome(listed.message, listed.rawResponse);
    const QString transactionId = transactionIdOf(entry);
    for (const GovTalk::StatusRecord& record : listed.records) {
        // A record without a correlation id is passed over, as there would be nothing to poll
        // with.
        if (record.transactionId != transactionId || record.correlationId.isEmpty())
            continue;
        OperationStep step = entry.step(kSendStep);
        step.outcome = FpsOutcome::done;
        step.unknownSince.reset();
        step.produced.insert(QStringLiteral("correlationId"), record.correlationId);
        step.produced.insert(QStringLiteral("endPoint"), fps.service->defaultPollAddress(testEngine(entry)).toString());
        // Zero seconds: the first poll goes out without a pause, and later ones follow the
        // interval that the engine then gives.
        step.produced.insert(QStringLiteral("pollInterval"), 0);
        entry.setStep(step);
        entry.problem.reset();
        co_await fps.journal->write(entry);
        const RunSubmission sent = submissionOf(fps, entry, RunSubmission::State::sent);
        co_await writeSubmission(fps, entry.id, sent);
        co_return std::nullopt;
    }
    // The entry is left as it was, with the send unknown. A call with confirmed set comes back
    // here and looks at the list once more before it sends.
    if (!fps.confirmed) {
        FpsSubmissionOutcome outcome;
        outcome.confirm = QStringLiteral("HMRC has no record of this pay run's submission, whose answer was lost. It may "
                                         "still arrive there. Send it again?");
        co_return outcome;
    }
    // A fresh step drops what the lost send had produced, and the new id keeps the two submissions
    // apart in the engine's list should the first still turn up.
    OperationStep again{kSendStep};
    again.produced.insert(QStringLiteral("transactionId"), newTransactionId());
    entry.setStep(again);
    co_return co_await send(fps, entry);
}

// Polls until the engine gives the outcome. Gives nothing once it has; else the outcome
// to report (a failure, or pending when the engine has not answered after every poll).
QCoro::Task<std::optional<FpsSubmissionOutcome>> poll(FpsRun& fps, OperationEntry& entry)
{
    OperationStep send = entry.step(kSendStep);
    const QString correlationId = producedText(send, "correlationId");
    // Another device may have had the outcome already, and let the engine drop it.
    const std::optional<StoredRun> stored = co_await fps.runs->getRun(entry.id);
    // The correlation id must match as well, since the run may hold the answer to an earlier
    // submission.
    if (stored && stored->run.submission && stored->run.submission->state == RunSubmission::State::answered
        && stored->run.submission->correlationId == correlationId) {
        QJsonObject produced{{"outcome", stored->run.submission->isAccepted() ? "accepted" : "rejected"},
            {"message", stored->run.submission->message.value_or(QString())}};
        entry.setStep(fpsStep(kPollStep, FpsOutcome::done, produced));
        // The outcome is already on the run, so recording and deleting are marked done too and
        // carryOn goes straight on to finish the entry.
        entry.setStep(fpsStep(kRecordStep, FpsOutcome::done, {}));
        entry.setStep(fpsStep(kDeleteStep, FpsOutcome::done, {}));
        co_await fps.journal->write(entry);
        co_return std::nullopt;
    }
    QUrl endPoint(producedText(send, "endPoint"));
    int interval = send.produced.value(QLatin1String("pollInterval")).toInt();
    const std::unique_ptr<platform::OneShotTimer> timer = fps.timers();
    for (int polls = 0; polls < kMaxPolls; ++polls) {
        // The pause comes before the request, the first one included, so the interval given with
        // the acknowledgement is kept from the start.
        const platform::OneShotTimerWait wait{*timer, std::chrono::seconds(interval)};
        co_await wait;
        const RtiAnswer answer = co_await fps.service->pollFps(endPoint, correlationId, testEngine(entry));
        fps.rawResponse = answer.rawResponse;
        if (answer.kind == RtiAnswer::Kind::acknowledged) {
            // Each acknowledgement may set a new interval and move the address; both hold for the
            // polls that follow in this call.
            interval = answer.pollInterval;
            if (answer.responseEndPoint)
                endPoint = *answer.responseEndPoint;
            continue;
        }
        if (answer.kind == RtiAnswer::Kind::accepted || answer.kind == RtiAnswer::Kind::rejected) {
            OperationStep done{kPollStep};
            markAnswered(done, answer);
            entry.setStep(done);
            entry.problem.reset();
            co_await fps.journal->write(entry);
            co_return std::nullopt;
        }
        // The poll step is not marked done, so the next call asks again for the same submission
        // and sends nothing.
        entry.problem = answer.message;
        co_await fps.journal->write(entry);
        co_return failedOutcome(answer.message, answer.rawResponse);
    }
    // Every poll was merely acknowledged. The send stays done, so a later call comes back to
    // polling.
    FpsSubmissionOutcome outcome;
    outcome.pending = true;
    outcome.result.correlationId = correlationId;
    outcome.result.errorMessage = QStringLiteral("HMRC has not given its answer yet. Submit again later to ask for it; "
                                                 "the pay run will not be sent twice.");
    co_return outcome;
}

// Takes the entry through the steps it has not done yet, in order. It works on its own copy: the
// caller's entry does not see the progress, which lives in the journal.
QCoro::Task<FpsSubmissionOutcome> carryOn(FpsRun& fps, OperationEntry entry)
{
    if (entry.outcome(kClaimStep) != FpsOutcome::done)
        co_await claim(fps, entry);
    const FpsOutcome sent = entry.outcome(kSendStep);
    if (sent != FpsOutcome::done) {
        // Unknown means that a request may have gone out, so it is looked for first; with no send
        // begun yet the body goes out directly.
        if (sent == FpsOutcome::unknown) {
            const std::optional<FpsSubmissionOutcome> stopped = co_await lookUp(fps, entry);
            if (stopped)
                co_return *stopped;
        } else {
            const std::optional<FpsSubmissionOutcome> stopped = co_await send(fps, entry);
            if (stopped)
                co_return *stopped;
        }
    }
    if (entry.outcome(kPollStep) != FpsOutcome::done) {
        const std::optional<FpsSubmissionOutcome> stopped = co_await poll(fps, entry);
        if (stopped)
            co_return *stopped;
    }
    // The poll step holds the outcome whichever way it came: straight from the send, from a poll,
    // or from another device by way of the run.
    const OperationStep answered = entry.step(kPollStep);
    const bool accepted = producedText(answered, "outcome") == u"accepted";
    const QString message = producedText(answered, "message");
    if (entry.outcome(kRecordStep) != FpsOutcome::done) {
        RunSubmission recorded = submissionOf(fps, entry, RunSubmission::State::answered);
        recorded.outcome = accepted ? RunSubmission::Outcome::accepted : RunSubmission::Outcome::rejected;
        if (!message.isEmpty())
            recorded.message = message;
        // The run is written before the journal marks the step done. If the program ends between
        // the two, the next call records the same outcome again, which alreadyAnswered allows.
        co_await writeSubmission(fps, entry.id, recorded);
        entry.setStep(fpsStep(kRecordStep, FpsOutcome::done, {}));
        co_await fps.journal->write(entry);
    }
    const QString correlationId = producedText(entry.step(kSendStep), "correlationId");
    const QString endPoint = producedText(entry.step(kSendStep), "endPoint");
    // Either text can be empty, as when the send itself was refused and no address was kept; the
    // delete is then left out.
    if (entry.outcome(kDeleteStep) != FpsOutcome::done && !correlationId.isEmpty() && !endPoint.isEmpty()) {
        const QUrl deleteAt(endPoint);
        const RtiAnswer deleted = co_await fps.service->deleteFpsAnswer(deleteAt, correlationId, testEngine(entry));
        // The engine keeps an answer not deleted for a while and then drops it: a failed
        // delete costs nothing but is noted.
        if (deleted.kind == RtiAnswer::Kind::failed)
            platform::CrashLog::record(QStringLiteral("HMRC's answer could not be deleted: ") + deleted.message, QString(),
                QStringLiteral("rti-delete"));
        entry.setStep(fpsStep(kDeleteStep, FpsOutcome::done, {}));
    }
    // Closes the entry once the outcome is on the run. A failure before this leaves an entry
    // already in the journal open, and the steps noted there as done are not repeated.
    co_await fps.journal->finish(entry);
    FpsSubmissionOutcome outcome;
    outcome.result.success = accepted;
    if (!correlationId.isEmpty())
        outcome.result.correlationId = correlationId;
    if (!accepted)
        outcome.result.errorMessage = message.isEmpty() ? HmrcRtiService::kRejected : message;
    // Empty when this call neither sent nor polled, for example when it had only the recording
    // left to do.
    outcome.result.rawResponse = fps.rawResponse;
    co_return outcome;
}

// A new entry for the run, its body prepared from what the store holds now; or an entry
// that takes over a submission already made (the run says where it stands).
QCoro::Task<std::variant<OperationEntry, FpsSubmissionOutcome>> begin(FpsRun& fps, QString runId)
{
    const std::shared_ptr<FirestorePayrollConfigRepository> configs = fps.container.read(payrollConfigRepositoryProvider);
    const PayrollConfig config = co_await configs->getPayrollConfig();
    if (const std::optional<QString> problem = fps.service->settingsProblem(config))
        co_return failedOutcome(*problem);
    // send asks for these again; asking here as well stops the submission before an entry is
    // written or the run is claimed.
    const std::optional<GatewayCredentials> credentials = co_await fps.service->credentials();
    if (!credentials)
        co_return failedOutcome(HmrcRtiService::kNoCredentials);
    const std::optional<StoredRun> stored = co_await fps.runs->getRun(runId);
    if (!stored)
        co_return failedOutcome(QStringLiteral("This pay run no longer exists."));
    const PayrollRun& run = stored->run;
    const QString label = QStringLiteral("FPS for the pay run paid ") + payroll_text::day(run.paymentDate.date());
    OperationEntry entry{kFpsSubmissionKind, runId, label, fps.clock(), fps.clock()};
    // The version is kept with the inputs for claim to compare, and the choice of engine too, so a
    // change of the setting midway does not move an open submission to the other engine.
    entry.inputs = QJsonObject{{"runId", runId}, {"runVersion", stored->updateTime}, {"test", config.useRtiTestEnvironment}};

    if (const std::optional<RunSubmission>& before = run.submission) {
        const bool othersFresh = before->state == RunSubmission::State::sending && before->device != fps.deviceId
            && before->at.secsTo(fps.clock()) < kStaleClaimSeconds;
        if (othersFresh) {
            co_return failedOutcome(QStringLiteral("This pay run is being sent to HMRC from another device (%1) since %2.")
                                        .arg(before->device, whenText(before->at)));
        }
        // Covers this device as well as others: when its own entry is gone, the submission still
        // marked on the run is picked up from there.
        const bool underWay = before->state != RunSubmission::State::answered;
        if (underWay && before->transactionId) {
            // Taken over from where the run stands: polled for when the engine had it,
            // else looked for; never sent again unasked.
            entry.inputs.insert(QStringLiteral("transactionId"), *before->transactionId);
            entry.setStep(fpsStep(kClaimStep, FpsOutcome::done, {}));
            QJsonObject produced{{"transactionId", *before->transactionId}};
            if (before->state == RunSubmission::State::sent && before->correlationId) {
                produced.insert(QStringLiteral("correlationId"), *before->correlationId);
                produced.insert(QStringLiteral("endPoint"),
                    before->responseEndPoint.value_or(fps.service->defaultPollAddress(config.useRtiTestEnvironment).toString()));
                produced.insert(QStringLiteral("pollInterval"), 0);
                entry.setStep(fpsStep(kSendStep, FpsOutcome::done, produced));
            } else {
                entry.setStep(fpsStep(kSendStep, FpsOutcome::unknown, produced, before->at));
            }
            // Returned without a journal write. Until a later step writes it, a new call builds
            // the same kind of entry again from the run.
            co_return entry;
        }
        // A rejected run goes on without a question. For an accepted one the confirmed flag is the
        // answer; the same flag also answers the question in lookUp.
        if (before->isAccepted() && !fps.confirmed) {
            FpsSubmissionOutcome outcome;
            outcome.confirm = QStringLiteral("HMRC accepted this pay run's submission on %1 (%2). Sending it again reports "
                                             "these payments twice. Send it again?")
                                  .arg(whenText(before->at), before->message.value_or(QStringLiteral("no message")));
            co_return outcome;
        }
    }
    const std::shared_ptr<FirestorePayrollRepository> runs = fps.runs;
    const repository::ReadableList<Employee> employees = co_await runs->getAllEmployees();
    // Checked before anything is journalled, so a run with problems can be corrected and submitted
    // afresh.
    const QList<FpsProblem> problems = fpsProblems(run, employees.records);
    if (!problems.isEmpty())
        co_return failedOutcome(fpsProblemsMessage(problems));
    AccountingConfigNotifier& accounting = fps.container.notifier(accountingConfigProvider);
    // Waits for the stored settings, because the kind of pension tax relief goes into the body.
    const AccountingConfig settings = co_await accounting.loaded();
    const int taxYear = taxYearStartFor(run.paymentDate.date());
    // The UK tax year starts on 6 April. For a payment on 5 April 2025 the start year is 2024, so
    // the runs asked for are those from 6 April 2024 up to 6 April 2025.
    const QDateTime from(QDate(taxYear, 4, 6), QTime(0, 0));
    const QDateTime until = from.addYears(1);
    const QList<StoredRun> ofYear = co_await runs->getRunsPaidBetween(from, until);
    QList<PayrollRun> yearRuns;
    for (const StoredRun& each : ofYear)
        yearRuns.append(each.run);
    const FpsBody body = buildFpsBody(run, employees.records, config, settings.pension.taxRelief == PensionTaxRelief::netPay,
        earlierRunsOf(run, yearRuns));
    // The body is kept as built, next to its IRmark. The mark is a digest of the body, so the two
    // must stay together; a body built again later from changed data would not match it.
    entry.inputs.insert(QStringLiteral("body"), QString::fromUtf8(body.irEnvelope));
    entry.inputs.insert(QStringLiteral("irMark"), body.irMark);
    entry.inputs.insert(QStringLiteral("officeNumber"), body.keys.officeNumber);
    entry.inputs.insert(QStringLiteral("officeReference"), body.keys.officeReference);
    entry.inputs.insert(QStringLiteral("transactionId"), newTransactionId());
    // Written before the claim, so the transaction id is on this device before the run carries it.
    // That id is how claim knows its own mark again after a restart.
    co_await fps.journal->write(entry);
    co_return entry;
}

} // namespace

// Submits the run or carries on with a submission left open, and turns a failure in the steps into
// an outcome with its message. The confirmed flag stands for a person's yes to the question that
// an earlier outcome asked.
QCoro::Task<FpsSubmissionOutcome> submitPayRunFps(state::ProviderContainer& container, QString runId, bool confirmed)
{
    FpsRun fps{container, container.read(hmrcRtiServiceProvider), container.read(operationJournalProvider),
        container.read(payrollRepositoryProvider), container.read(clockProvider), container.read(deviceIdProvider),
        container.read(timerFactoryProvider), confirmed, {}};
    std::optional<OperationEntry> entry = fps.journal->find(kFpsSubmissionKind, runId);
    // A finished entry belongs to an earlier submission; begin decides from the run whether
    // another may be made.
    if (entry && !entry->isOpen())
        entry.reset();
    std::optional<QString> refused;
    QString failure;
    const QString kind = kFpsSubmissionKind;
    for (int round = 1;; ++round) {
        // The handlers below just note what happened, because C++ does not allow co_await inside a
        // catch block; the journal work follows after them.
        bool stale = false;
        try {
            if (!entry) {
                std::variant<OperationEntry, FpsSubmissionOutcome> begun = co_await begin(fps, runId);
                if (std::holds_alternative<FpsSubmissionOutcome>(begun))
                    co_return std::get<FpsSubmissionOutcome>(begun);
                entry = std::get<OperationEntry>(std::move(begun));
            }
            co_return co_await carryOn(fps, *entry);
        } catch (const FpsPreparedStale& changed) {
            stale = true;
            refused = changed.message();
        } catch (const FpsRefusal& refusal) {
            refused = refusal.message();
        } catch (const std::exception& e) {
            failure = errorMessage(e);
        }
        // At most two rounds: a run that changes again during the second is reported to the caller
        // with the message in refused.
        if (!stale || round == 2)
            break;
        // Begun again once, from what the run holds now.
        co_await fps.journal->forget(kind, runId);
        entry.reset();
        refused.reset();
    }
    if (refused) {
        // Nothing of it reached the engine or the run.
        co_await fps.journal->forget(kind, runId);
        co_return failedOutcome(*refused);
    }
    // The entry stays open where the journal has it, with the failure, for the next try.
    if (std::optional<OperationEntry> open = fps.journal->find(kind, runId); open && open->isOpen()) {
        // Taken from the journal and not from the local entry, which still shows the steps as they
        // were before carryOn; writing that one back would undo the progress noted since.
        open->problem = failure;
        co_await fps.journal->write(*open);
    }
    co_return failedOutcome(failure);
}

} // namespace ravelin
