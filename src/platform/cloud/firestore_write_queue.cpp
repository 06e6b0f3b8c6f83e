/*
 * Sends queued batches one at a time, in the order they were pushed, and reports each as confirmed
 * or refused through the callbacks. push starts the run coroutine when none is active; run repeats
 * the head until send gives a final answer. A batch that must not be applied twice is committed
 * together with a receipt document holding its commit id, so after a lost answer the receipt tells
 * whether it landed. The queue can be destroyed while a coroutine is suspended, so members are
 * used after a co_await only once a QPointer has shown that the object still exists.
 */
#include "platform/cloud/firestore_write_queue.h"

#include "platform/cloud/cloud_service_error.h"
#include "platform/cloud/firestore_value.h"
#include "platform/detached_task.h"

#include <QJsonObject>
#include <QPointer>

#include <qcoro/qcorotimer.h>

#include <algorithm>

namespace ravelin::platform {

namespace {

// How often the receipt may be found moved by another instance of this device before
// the batch is given up.
constexpr int kMaxReceiptRaces = 5;

// These statuses can come from the condition on the receipt or from one on the batch's own writes,
// so sendWithReceipt reads the receipt to tell them apart.
bool isConditionFailure(const QString& status)
{
    return status == u"FAILED_PRECONDITION" || status == u"NOT_FOUND" || status == u"ALREADY_EXISTS";
}

// The refusal as the caller receives it: a failed condition of an update, a create or
// a required update time is a WritePreconditionError, as the document store promises.
std::exception_ptr refusalOf(std::exception_ptr error)
{
    try {
        // Rethrowing is the way to see the type inside an exception_ptr; an error that matches no
        // case below is returned unchanged.
        std::rethrow_exception(error);
    } catch (const CloudServiceError& e) {
        if (e.status() == u"NOT_FOUND")
            return std::make_exception_ptr(
                WritePreconditionError(e.message(), WritePreconditionError::Reason::NotFound));
        if (e.status() == u"ALREADY_EXISTS")
            return std::make_exception_ptr(
                WritePreconditionError(e.message(), WritePreconditionError::Reason::AlreadyExists));
        // In a commit only a write's required update time gives this status.
        if (e.status() == u"FAILED_PRECONDITION")
            return std::make_exception_ptr(WritePreconditionError(e.message(), WritePreconditionError::Reason::Changed));
    } catch (...) {
    }
    return error;
}

// The order is kept because the commit's results answer the writes by position.
QJsonArray writesOf(const QueuedCommit& commit)
{
    QJsonArray writes;
    for (const EncodedWrite& w : commit.writes)
        writes.append(w.json);
    return writes;
}

// What a failed call means, taken from its exception.
struct Failure {
    std::exception_ptr error;
    // Unknown means the call may or may not have taken effect, so the batch cannot simply be
    // treated as not done.
    CloudServiceError::Outcome outcome = CloudServiceError::Outcome::Unknown;
    QString message;
    QString status;
};

// Only a CloudServiceError fills in the status. For other exceptions it stays empty, which
// isConditionFailure does not match.
Failure describe(std::exception_ptr error)
{
    Failure f{error, CloudServiceError::Outcome::Unknown, {}, {}};
    try {
        std::rethrow_exception(error);
    } catch (const CloudServiceError& e) {
        f.outcome = e.outcome();
        f.message = e.message();
        f.status = e.status();
    } catch (const std::exception& e) {
        f.outcome = CloudServiceError::outcomeOf(e);
        f.message = errorMessage(e);
    }
    return f;
}

// An empty time stands for a receipt that does not exist: two empty ones are equal, one empty and
// one set are not.
bool sameTime(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    // Compared as nanoseconds and not as text, since "01.5Z" and "01.500Z" name the same instant.
    return FirestoreValue::parseServerTime(a) == FirestoreValue::parseServerTime(b);
}

} // namespace

FirestoreWriteQueue::FirestoreWriteQueue(
    FirestoreRestClient client, FirestoreWriteQueueOptions options, Callbacks callbacks, QObject* parent)
    : QObject(parent), client_(std::move(client)), options_(std::move(options)), callbacks_(std::move(callbacks))
{
}

void FirestoreWriteQueue::push(QueuedCommit commit)
{
    // Shared ownership lets the sending coroutine hold the batch after it has left the queue.
    queue_.push_back(std::make_shared<QueuedCommit>(std::move(commit)));
    // run sets running_ before it first suspends, so a push during a send only appends and no
    // second loop starts.
    if (!running_)
        startDetached(run(), QStringLiteral("cloud-write-send"));
}

void FirestoreWriteQueue::setProblem(const QString& problem)
{
    if (problem == problem_)
        return;
    problem_ = problem;
    emit problemChanged();
}

QCoro::Task<> FirestoreWriteQueue::run()
{
    QPointer<FirestoreWriteQueue> self(this);
    running_ = true;
    std::chrono::milliseconds delay = options_.retryDelay;
    while (!queue_.empty()) {
        // This reference keeps the batch alive past pop_front, for the callbacks further down.
        const std::shared_ptr<QueuedCommit> head = queue_.front();
        const Attempt attempt = co_await send(head);
        if (!self)
            co_return;
        // The batch stays at the front during the pause, so no later write can overtake it.
        if (attempt.kind == Attempt::Kind::Retry) {
            setProblem(QStringLiteral("%1 waiting write(s) not yet confirmed: %2; trying again in %3 s")
                           .arg(queue_.size())
                           .arg(attempt.problem)
                           .arg(double(delay.count()) / 1000.0));
            co_await QCoro::sleepFor(delay);
            if (!self)
                co_return;
            // With a first pause of 1 s and a longest of 30 s, the pauses run 1, 2, 4, 8, 16, 30,
            // 30 s.
            delay = std::min(delay * 2, options_.longestRetryDelay);
            continue;
        }
        // The batch is removed and the per-head state reset before the callbacks run, so a
        // callback that pushes another batch finds the queue consistent, and this loop picks that
        // batch up.
        queue_.pop_front();
        headUncertain_ = false;
        delay = options_.retryDelay;
        setProblem(QString());
        // The callbacks reach listeners, whose code may end this queue.
        if (attempt.kind == Attempt::Kind::Confirmed)
            callbacks_.confirmed(*head, attempt.confirmation);
        else
            callbacks_.refused(*head, attempt.error);
        if (!self)
            co_return;
    }
    // Nothing suspends between the last empty check and this line, so a push cannot slip in
    // between and be left unsent.
    running_ = false;
}

// Repeatable batches are sent plainly and may be sent again freely. Others go with a receipt if
// there is room for one more write; a full batch has none and is sent plainly, but not again once
// its outcome is uncertain.
QCoro::Task<FirestoreWriteQueue::Attempt> FirestoreWriteQueue::send(std::shared_ptr<QueuedCommit> commit)
{
    QPointer<FirestoreWriteQueue> self(this);
    if (!commit->repeatable) {
        if (commit->writes.size() < WriteBatch::kMaxWrites)
            co_return co_await sendWithReceipt(commit);
        // An earlier send got no clear answer, and a second could apply an increment twice.
        if (headUncertain_)
            co_return Attempt{Attempt::Kind::Refused, {},
                std::make_exception_ptr(Error(QStringLiteral(
                    "The cloud database did not confirm a batch of 500 writes that holds increments, array changes or "
                    "creates, so it is not sent again; check the data before repeating it"))),
                {}};
    }
    // A copy in the coroutine's own frame, so the call does not depend on the queue staying alive.
    const FirestoreRestClient client = client_;
    std::exception_ptr error;
    try {
        const CommitResult result = co_await client.commit(writesOf(*commit));
        co_return Attempt{Attempt::Kind::Confirmed, {result, result.commitTime}, nullptr, {}};
    } catch (...) {
        error = std::current_exception();
    }
    const Failure failure = describe(error);
    if (failure.outcome == CloudServiceError::Outcome::Refused)
        co_return Attempt{Attempt::Kind::Refused, {}, refusalOf(error), {}};
    // A call known not to have taken effect leaves the flag alone, so even a full batch is then
    // tried again.
    if (self && failure.outcome == CloudServiceError::Outcome::Unknown && !commit->repeatable)
        headUncertain_ = true;
    co_return Attempt{Attempt::Kind::Retry, {}, nullptr, failure.message};
}

// Each round makes sure the receipt is known, commits batch and receipt together, and on a failed
// condition reads the receipt again to learn why. Another round follows only when the receipt had
// moved.
QCoro::Task<FirestoreWriteQueue::Attempt> FirestoreWriteQueue::sendWithReceipt(std::shared_ptr<QueuedCommit> commit)
{
    QPointer<FirestoreWriteQueue> self(this);
    const FirestoreRestClient client = client_;
    for (int race = 0; race < kMaxReceiptRaces; ++race) {
        std::exception_ptr error;
        // After a successful commit the receipt is already known, so consecutive batches need no
        // extra read.
        if (!receipt_.known) {
            qint64 readAt = 0;
            try {
                readAt = co_await readReceipt();
            } catch (...) {
                error = std::current_exception();
            }
            // The empty result is never looked at, because run checks for the destroyed queue
            // first.
            if (!self)
                co_return Attempt{};
            if (error) {
                const Failure failure = describe(error);
                if (failure.outcome == CloudServiceError::Outcome::Refused)
                    co_return Attempt{Attempt::Kind::Refused, {}, error, {}};
                co_return Attempt{Attempt::Kind::Retry, {}, nullptr, failure.message};
            }
            // An earlier send of this batch landed and its answer was lost. The write results are
            // gone, so the read time stands in for the commit time.
            if (receipt_.lastCommit == commit->commitId)
                co_return Attempt{Attempt::Kind::Confirmed, {std::nullopt, readAt}, nullptr, {}};
        }

        // Kept aside because readReceipt overwrites receipt_, and the comparison below needs the
        // time this commit was conditioned on.
        const QString sentWith = receipt_.updateTime;
        QJsonArray writes = writesOf(*commit);
        // A commit is atomic, so the receipt names this batch exactly when its writes were
        // applied. It goes last so that its results can be cut off the end.
        writes.append(receiptWrite(commit->commitId));
        try {
            CommitResult result = co_await client.commit(writes);
            if (self)
                receipt_ = Receipt{true, result.updateTimes.last(), commit->commitId};
            // The receipt's own entries are removed so that the results match the caller's writes
            // one to one.
            result.updateTimes.removeLast();
            result.transformResults.removeLast();
            co_return Attempt{Attempt::Kind::Confirmed, {result, result.commitTime}, nullptr, {}};
        } catch (...) {
            // The error is only stored here, as co_await is not allowed inside a catch handler and
            // the receipt may have to be read next.
            error = std::current_exception();
        }
        if (!self)
            co_return Attempt{};
        const Failure failure = describe(error);
        // Nothing was applied, so the cached receipt still holds and the next attempt can skip the
        // read.
        if (failure.outcome == CloudServiceError::Outcome::NotDone)
            co_return Attempt{Attempt::Kind::Retry, {}, nullptr, failure.message};
        // From here on the receipt may have changed, so the next attempt must read it before
        // sending. That read is what detects a batch that landed unanswered.
        receipt_.known = false;
        if (failure.outcome == CloudServiceError::Outcome::Unknown)
            co_return Attempt{Attempt::Kind::Retry, {}, nullptr, failure.message};
        if (!isConditionFailure(failure.status))
            co_return Attempt{Attempt::Kind::Refused, {}, refusalOf(error), {}};

        // A condition failed: the receipt's own (the batch landed earlier, or another
        // instance of this device moved the receipt) or one of the batch's writes.
        qint64 readAt = 0;
        std::exception_ptr readError;
        try {
            readAt = co_await readReceipt();
        } catch (...) {
            readError = std::current_exception();
        }
        if (!self)
            co_return Attempt{};
        // Without the receipt it is still open whether the batch landed, so it is retried and not
        // refused.
        if (readError)
            co_return Attempt{Attempt::Kind::Retry, {}, nullptr, describe(readError).message};
        if (receipt_.lastCommit == commit->commitId)
            co_return Attempt{Attempt::Kind::Confirmed, {std::nullopt, readAt}, nullptr, {}};
        // The receipt has not moved since the send, so its condition held and one of the batch's
        // own writes failed. If it had moved, the next round would send with the new update time.
        if (sameTime(receipt_.updateTime, sentWith))
            co_return Attempt{Attempt::Kind::Refused, {}, refusalOf(error), {}};
    }
    co_return Attempt{Attempt::Kind::Refused, {},
        std::make_exception_ptr(Error(
            QStringLiteral("The write could not be recorded: the receipt %1 kept being changed by another copy of "
                           "the program on this device")
                .arg(options_.receiptPath))),
        {}};
}

// Refreshes receipt_ and returns the server's read time. A receipt document that does not exist
// counts as known, with an empty update time and an empty commit id.
QCoro::Task<qint64> FirestoreWriteQueue::readReceipt()
{
    QPointer<FirestoreWriteQueue> self(this);
    const FirestoreRestClient client = client_;
    const QStringList paths{options_.receiptPath};
    const ServerRead read = co_await client.batchGet(paths);
    if (!self || read.documents.empty())
        co_return read.readTime;
    const ServerDocument& doc = read.documents.front();
    receipt_ = Receipt{true, doc.data ? doc.updateTime : QString(),
        doc.data ? doc.data->value(QStringLiteral("lastCommit")).toString() : QString()};
    co_return read.readTime;
}

// The condition ties the commit to the receipt last seen: none yet, or one with exactly this
// update time. If two instances send from the same state, the second fails. One commit id is
// enough, as a batch is settled before the next is sent.
QJsonObject FirestoreWriteQueue::receiptWrite(const QString& commitId) const
{
    const QJsonObject condition = receipt_.updateTime.isEmpty()
        ? QJsonObject{{QStringLiteral("exists"), false}}
        : QJsonObject{{QStringLiteral("updateTime"), receipt_.updateTime}};
    return QJsonObject{{QStringLiteral("update"),
                           QJsonObject{{QStringLiteral("name"), client_.names().document(options_.receiptPath)},
                               {QStringLiteral("fields"),
                                   QJsonObject{{QStringLiteral("lastCommit"),
                                       QJsonObject{{QStringLiteral("stringValue"), commitId}}}}}}},
        {QStringLiteral("currentDocument"), condition}};
}

} // namespace ravelin::platform
