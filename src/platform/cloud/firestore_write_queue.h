#pragma once

#include "platform/cloud/firestore_rest_client.h"
#include "platform/cloud/firestore_write_encoder.h"
#include "platform/document_store/write_batch.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {

// One batch waiting to be committed.
struct QueuedCommit {
    quint64 id = 0;
    WriteBatch batch;
    QList<EncodedWrite> writes;
    // Whether the batch may be sent again after an answer was lost (see below).
    bool repeatable = true;
    // Names this batch in the device's receipt.
    QString commitId;
};

// How a commit was confirmed: with the database's answer, or, when the answer was
// lost, by finding the batch's id in the receipt (then only the time the receipt was
// read is known, which is after the commit).
struct CommitConfirmation {
    std::optional<CommitResult> result;
    qint64 knownAt = 0;
};

struct FirestoreWriteQueueOptions {
    // The document in which this device records the id of its last batch that may
    // not be sent twice.
    QString receiptPath;
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds longestRetryDelay{30000};
};

// Sends batches one at a time, in the order they were pushed, each waited for before
// the next, so writes land in the order they were issued.
//
// A batch that gets no usable answer (time-out, lost connection, 5xx, a body that
// cannot be read) may have been applied. A batch that is safe to repeat (sets,
// merges, updates, deletes, server timestamps) is sent again after a pause that
// doubles up to the longest delay, for as long as the queue lives; nothing is dropped.
// A batch that holds an increment, an array union or removal, or a create is never
// sent blindly a second time: it carries one more write, to the device's receipt
// document, setting `lastCommit` to the batch's id under the condition that the
// receipt is still as last seen. After a lost answer the receipt is read again: when
// it holds the batch's id the batch was applied; otherwise it was not, and the next
// attempt (under the receipt's new update time) cannot be applied twice, since the
// first attempt, landing late, would change the receipt and fail the second. A batch
// of 500 writes has no room for the receipt; after a lost answer it is reported as
// unconfirmed rather than sent again.
//
// A refusal (bad request, permission, a failed condition, an ended sign-in) ends the
// batch at once. The queue is in memory: writes not yet confirmed when the program
// ends are not sent.
class FirestoreWriteQueue : public QObject {
    Q_OBJECT
public:
    struct Callbacks {
        std::function<void(const QueuedCommit&, const CommitConfirmation&)> confirmed;
        std::function<void(const QueuedCommit&, std::exception_ptr)> refused;
    };

    FirestoreWriteQueue(
        FirestoreRestClient client, FirestoreWriteQueueOptions options, Callbacks callbacks, QObject* parent = nullptr);

    void push(QueuedCommit commit);
    int size() const { return int(queue_.size()); }
    // Why the oldest batch has not gone through yet; empty while nothing is failing.
    const QString& problem() const { return problem_; }

signals:
    void problemChanged();

private:
    struct Receipt {
        bool known = false;
        QString updateTime; // empty: there is no receipt document
        QString lastCommit;
    };
    struct Attempt {
        enum class Kind { Confirmed, Refused, Retry };
        Kind kind = Kind::Retry;
        CommitConfirmation confirmation;
        std::exception_ptr error;
        QString problem;
    };

    QCoro::Task<> run();
    QCoro::Task<Attempt> send(std::shared_ptr<QueuedCommit> commit);
    QCoro::Task<Attempt> sendWithReceipt(std::shared_ptr<QueuedCommit> commit);
    QCoro::Task<qint64> readReceipt();
    QJsonObject receiptWrite(const QString& commitId) const;
    void setProblem(const QString& problem);

    FirestoreRestClient client_;
    FirestoreWriteQueueOptions options_;
    Callbacks callbacks_;
    std::deque<std::shared_ptr<QueuedCommit>> queue_;
    bool running_ = false;
    Receipt receipt_;
    // Whether the head batch, too large for a receipt, has had an answer lost.
    bool headUncertain_ = false;
    QString problem_;
};

} // namespace ravelin::platform
