#pragma once

#include "platform/cloud/id_token_source.h"
#include "platform/document_store/document_store.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <map>
#include <memory>

class QNetworkAccessManager;

namespace ravelin::platform {

class FirestorePendingWrites;
class FirestorePollingListeners;
class FirestoreRestClient;
class FirestoreWriteQueue;
struct CommitConfirmation;
struct QueuedCommit;

struct FirestoreRestOptions {
    QString projectId;
    QString databaseId = QStringLiteral("ravelin-eu");
    QUrl baseUrl = QUrl(QStringLiteral("https://firestore.googleapis.com"));
    // A listener reads its data again this often, and, while nothing changes, half as
    // often each time, down to once per longest interval: every read is billed per
    // document it returns.
    std::chrono::milliseconds pollInterval{2000};
    std::chrono::milliseconds longestPollInterval{16000};
    // The first pause before a write is sent again; it doubles up to the longest.
    std::chrono::milliseconds retryDelay{1000};
    std::chrono::milliseconds longestRetryDelay{30000};
    // Idle and total time-out of every call.
    int requestTimeoutMs = 60'000;
    // The receipt of this device's writes that must not be applied twice is the
    // document receiptCollection/deviceId (a fresh id per store when empty).
    QString receiptCollection = QStringLiteral("_write_receipts");
    QString deviceId;
};

// The document store on the cloud database's REST interface (v1), in the named
// database of the configured project, as the signed-in account (its ID token, renewed
// once when refused).
//
// Writes show at once in this store's own listeners (hasPendingWrites, server
// timestamps null) and are committed by a first-in-first-out queue, one batch at a
// time in the order issued (FirestoreWriteQueue says how a lost answer is handled).
// commit() completes when the database confirms the batch; a refused batch is taken
// back out of the listeners' view and its commit() fails with the reason.
//
// The REST interface has no live updates: listeners poll (FirestorePollingListeners).
class FirestoreRestStore final : public QObject, public DocumentStore {
    Q_OBJECT
public:
    FirestoreRestStore(FirestoreRestOptions options, QNetworkAccessManager& network, IdTokenSource tokens);
    // Commits still waiting fail with a message saying the store was closed.
    ~FirestoreRestStore() override;

    QString databaseId() const override;
    bool isThisComputersOwn() const override { return false; }
    QCoro::Task<DocumentSnapshot> get(QString documentPath) override;
    QCoro::Task<QuerySnapshot> get(Query query) override;
    QCoro::Task<> commit(WriteBatch batch) override;
    ListenerRegistration listen(QString documentPath, DocumentCallback onSnapshot, ErrorCallback onError) override;
    ListenerRegistration listen(Query query, QueryCallback onSnapshot, ErrorCallback onError) override;

    // Batches issued and not yet confirmed or refused.
    int pendingWriteCount() const;
    // Why the oldest of them has not gone through yet; empty while nothing fails.
    QString writeProblem() const;

signals:
    void writeProblemChanged();

private:
    struct Completion;

    void confirmed(const QueuedCommit& commit, const CommitConfirmation& confirmation);
    void refused(const QueuedCommit& commit, std::exception_ptr error);

    FirestoreRestOptions options_;
    std::unique_ptr<FirestoreRestClient> client_;
    std::unique_ptr<FirestorePendingWrites> pending_;
    FirestoreWriteQueue* queue_ = nullptr;
    std::map<quint64, std::shared_ptr<Completion>> waiting_;
    // Last, so that it ends before the client and the pending writes it reads.
    std::unique_ptr<FirestorePollingListeners> listeners_;
    quint64 nextCommitId_ = 1;
};

} // namespace ravelin::platform
