#pragma once

#include "platform/cloud/firestore_pending_writes.h"
#include "platform/document_store/document_store.h"

#include <QObject>
#include <QSet>

#include <chrono>
#include <map>
#include <memory>

namespace ravelin::platform {

struct CommitConfirmation;
struct QueuedCommit;

// The listeners of the cloud document store. The REST interface has no live updates,
// so each listener reads its document (batch get) or query (run query) again on an
// interval that doubles while nothing changes, up to the longest, and starts short
// again after a change. What a listener shows is the database's state as last read,
// with this device's pending writes over it; only a change of data is delivered.
//
// A read older than a write this device saw confirmed does not undo it in the view.
// A query with a limit reads as far past the limit as this device has pending writes
// in its collection, and a view the read did not reach far enough for waits for one
// more read. A listener whose read is refused gets the error and ends; one whose read
// fails for a while keeps trying and says so once in the crash log.
//
// The client and the pending writes belong to the store, which ends these listeners
// before them.
class FirestorePollingListeners final : public QObject {
    Q_OBJECT
public:
    FirestorePollingListeners(const FirestoreRestClient& client, const FirestorePendingWrites& pending,
        std::chrono::milliseconds pollInterval, std::chrono::milliseconds longestPollInterval);
    ~FirestorePollingListeners() override;

    ListenerRegistration listen(
        QString documentPath, DocumentStore::DocumentCallback onSnapshot, DocumentStore::ErrorCallback onError);
    ListenerRegistration listen(Query query, DocumentStore::QueryCallback onSnapshot, DocumentStore::ErrorCallback onError);

    // The document as the newest read of any listener gave it; nullopt when no
    // listener knows it.
    std::optional<DocumentState> serverState(const QString& path) const;
    // The pending writes changed at these paths: the listeners covering them show it
    // at the next delivery.
    void refreshCovering(const QSet<QString>& paths);
    // The database confirmed the batch: the listeners covering it take its result in
    // as the database's state (refreshCovering then shows it).
    void takeConfirmed(const QueuedCommit& commit, const CommitConfirmation& confirmation);
    // Delivers what changed, now or from the event loop. A callback may end the store.
    void deliver();
    void deliverSoon();

private:
    struct Listener;

    ListenerRegistration addListener(std::unique_ptr<Listener> listener, QString invalid);
    void removeListener(quint64 id);
    void failListener(quint64 id, const QString& message);
    void schedule(Listener& listener, std::chrono::milliseconds delay);
    QCoro::Task<> poll(quint64 id);
    // Takes the read in; says whether it can change what the listener shows.
    bool absorb(Listener& listener, const ServerRead& read, int fetchedLimit);
    void refresh(Listener& listener);
    int fetchLimitOf(const Listener& listener) const;

    const FirestoreRestClient& client_;
    const FirestorePendingWrites& pending_;
    std::chrono::milliseconds pollInterval_;
    std::chrono::milliseconds longestPollInterval_;
    std::map<quint64, std::unique_ptr<Listener>> listeners_;
    quint64 nextId_ = 1;
    bool deliveryPosted_ = false;
};

} // namespace ravelin::platform
