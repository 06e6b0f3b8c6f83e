/*
 * Gives the document store over the database's REST interface, with this device's unconfirmed
 * writes laid over what is read. A commit enters the pending writes, shows in the listeners and
 * goes to the queue, while its coroutine waits in a Completion. The queue later reports to
 * confirmed or refused, which drop the batch from the pending writes, wake the coroutine through
 * the event loop and let the listeners deliver. The pending writes and the waiting commits share
 * the same local id, so both must be filled before the push.
 */
#include "platform/cloud/firestore_rest_store.h"

#include "platform/cloud/firestore_pending_writes.h"
#include "platform/cloud/firestore_polling_listeners.h"
#include "platform/cloud/firestore_rest_client.h"
#include "platform/cloud/firestore_write_queue.h"
#include "platform/crash_log.h"
#include "platform/document_store/document_path.h"
#include "platform/document_store/query_matcher.h"
#include "platform/ids.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <coroutine>

namespace ravelin::platform {

// A commit() waiting for its batch to be confirmed or refused. finish() is always
// called from the event loop, and resumes the waiting coroutine there.
struct FirestoreRestStore::Completion {
    bool done = false;
    std::exception_ptr error;
    std::coroutine_handle<> waiting;

    void finish(std::exception_ptr failure)
    {
        done = true;
        error = std::move(failure);
        // The handle is cleared before the resume, so it cannot be resumed twice and nothing here
        // is touched after the coroutine has run on.
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }

    // Lives in the waiting coroutine and shares the Completion, which therefore outlasts its entry
    // in waiting_ and the store itself. There is room for one handle, so one coroutine may wait.
    // If finish() came first, await_ready lets it go on without suspending.
    struct Awaiter {
        std::shared_ptr<Completion> completion;
        bool await_ready() const noexcept { return completion->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { completion->waiting = handle; }
        void await_resume() const
        {
            if (completion->error)
                std::rethrow_exception(completion->error);
        }
    };
};

FirestoreRestStore::FirestoreRestStore(
    FirestoreRestOptions options, QNetworkAccessManager& network, IdTokenSource tokens)
    : options_(std::move(options)), pending_(std::make_unique<FirestorePendingWrites>())
{
    // Done before the queue is made, since its receipt path is built from the device id. A made-up
    // id lasts as long as this store object.
    if (options_.deviceId.isEmpty())
        options_.deviceId = uuidV4();
    // The client comes first because the queue and the listeners are both given a reference to it.
    client_ = std::make_unique<FirestoreRestClient>(FirestoreNames(options_.projectId, options_.databaseId),
        options_.baseUrl, options_.requestTimeoutMs, AuthorisedHttp(network, std::move(tokens)));
    FirestoreWriteQueue::Callbacks callbacks{
        [this](const QueuedCommit& c, const CommitConfirmation& confirmation) { confirmed(c, confirmation); },
        [this](const QueuedCommit& c, std::exception_ptr error) { refused(c, std::move(error)); }};
    queue_ = new FirestoreWriteQueue(*client_,
        FirestoreWriteQueueOptions{
            options_.receiptCollection + u'/' + options_.deviceId, options_.retryDelay, options_.longestRetryDelay},
        std::move(callbacks), this);
    connect(queue_, &FirestoreWriteQueue::problemChanged, this, &FirestoreRestStore::writeProblemChanged);
    listeners_ = std::make_unique<FirestorePollingListeners>(
        *client_, *pending_, options_.pollInterval, options_.longestPollInterval);
}

FirestoreRestStore::~FirestoreRestStore()
{
    // The listeners go first, while the client and the pending writes they refer to still exist.
    listeners_.reset();
    const auto closed = std::make_exception_ptr(
        Error(QStringLiteral("The connection to the cloud database was closed before the write was confirmed")));
    // Resuming here would run callers' code inside the destructor. The posted lambda holds the
    // Completion and not the store, so it can run after the store is gone.
    for (auto& [id, completion] : waiting_)
        QTimer::singleShot(0, [c = completion, closed] { c->finish(closed); });
}

QString FirestoreRestStore::databaseId() const
{
    return options_.databaseId;
}

// Counts batches, not single writes: one commit of five writes counts as 1 until it is confirmed
// or refused.
int FirestoreRestStore::pendingWriteCount() const
{
    return int(waiting_.size());
}

QString FirestoreRestStore::writeProblem() const
{
    return queue_->problem();
}

QCoro::Task<DocumentSnapshot> FirestoreRestStore::get(QString documentPath)
{
    DocumentPath::requireDocument(documentPath);
    // The store may be destroyed during the wait. The copied client keeps the call independent of
    // it, and the QPointer tells afterwards whether the pending writes can still be asked.
    QPointer<FirestoreRestStore> self(this);
    const FirestoreRestClient client = *client_;
    const ServerDocument found = co_await client.getDocument(documentPath);
    DocumentState state = found.data;
    bool pending = false;
    // Looked up after the wait, so a write committed during the read is shown too. If the store
    // has ended, the database's answer stands alone.
    if (self && pending_->touches(documentPath)) {
        state = pending_->apply(documentPath, found.data).value_or(found.data);
        pending = true;
    }
    // With a pending write over it the data is no longer the version the database holds, so the
    // update time is left empty and cannot serve as a precondition.
    co_return DocumentSnapshot{documentPath, DocumentPath::idOf(documentPath), state.has_value(),
        state.value_or(QVariantMap()), SnapshotMetadata{pending, false},
        found.data && !pending ? found.updateTime : QString()};
}

QCoro::Task<QuerySnapshot> FirestoreRestStore::get(Query query)
{
    query.validate();
    QuerySnapshot snapshot;
    const std::optional<int> limit = query.limitCount();
    // A limit of 0 is answered without a call.
    if (limit && *limit == 0)
        co_return snapshot;
    QPointer<FirestoreRestStore> self(this);
    // Each pending path can push at most one read document out of the result, so that many more
    // are read: with limit 10 and 3 pending paths, 13 are fetched and 10 remain even if all three
    // drop out.
    const QSet<QString> touched = pending_->pathsIn(query.collection());
    const std::optional<int> fetch = limit ? std::optional<int>(*limit + int(touched.size())) : std::nullopt;
    const FirestoreRestClient client = *client_;
    const ServerRead read = co_await client.runQuery(query, fetch);

    const QueryMatcher matcher(query);
    struct Entry {
        QString path;
        QVariantMap data;
        bool pending;
        QString updateTime;
    };
    // Keyed by the bare id, which is unique because the query covers one collection.
    QHash<QString, Entry> entries;
    for (const ServerDocument& d : read.documents)
        entries.insert(DocumentPath::idOf(d.path), Entry{d.path, *d.data, false, d.updateTime});
    // A full read may have stopped early: 13 documents of 13 asked leave a border at the last one,
    // while 12 are the whole result. A pending document sorting after the border is left out,
    // since unread ones may come between.
    const bool cut = fetch && int(read.documents.size()) >= *fetch && !read.documents.empty();
    const ServerDocument* last = cut ? &read.documents.back() : nullptr;
    if (self) {
        for (const QString& path : touched) {
            const QString id = DocumentPath::idOf(path);
            // Two levels of optional: an empty outer one means the document's state is not known,
            // an empty inner one that there is no such document. What this read gave comes before
            // what a listener knows.
            std::optional<DocumentState> base;
            if (entries.contains(id))
                base = DocumentState(entries.value(id).data);
            else
                base = listeners_->serverState(path);
            // Without a known base there may be no result to show; the path is then skipped.
            const std::optional<DocumentState> state = pending_->apply(path, base);
            if (!state)
                continue;
            // Taken out first because the pending write may have deleted the document or moved it
            // out of the query.
            entries.remove(id);
            const bool inReach
                = !last || matcher.compare(id, **state, DocumentPath::idOf(last->path), *last->data) <= 0;
            if (*state && matcher.matches(id, **state) && inReach)
                entries.insert(id, Entry{path, **state, true, {}});
        }
    }
    // The hash has no order and pending writes can move documents, so the database's order is made
    // anew.
    QStringList ids = entries.keys();
    std::sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
        return matcher.compare(a, entries.value(a).data, b, entries.value(b).data) < 0;
    });
    // Cut after sorting, so the extra documents fill gaps left by pending writes and the rest are
    // dropped.
    if (limit && ids.size() > *limit)
        ids.resize(*limit);
    for (const QString& id : ids) {
        const Entry& e = entries[id];
        snapshot.documents.append(
            DocumentSnapshot{e.path, id, true, e.data, SnapshotMetadata{e.pending, false}, e.updateTime});
        // A single read has no earlier result to compare with: each document counts as added, from
        // index -1 to its place, so the third gets index 2.
        snapshot.changes.append(DocumentChange{
            DocumentChange::Type::Added, snapshot.documents.last(), -1, int(snapshot.documents.size() - 1)});
        snapshot.metadata.hasPendingWrites = snapshot.metadata.hasPendingWrites || e.pending;
    }
    co_return snapshot;
}

QCoro::Task<> FirestoreRestStore::commit(WriteBatch batch)
{
    batch.validate();
    if (batch.isEmpty())
        co_return;
    // The number identifies the batch inside this store; the random commitId identifies the commit
    // beyond it.
    QueuedCommit queued;
    queued.id = nextCommitId_++;
    queued.commitId = uuidV4();
    for (const Write& w : batch.writes()) {
        queued.writes.append(encodeWrite(w, client_->names()));
        // One write that is not repeatable makes the whole batch so, as its writes are sent
        // together.
        queued.repeatable = queued.repeatable && queued.writes.last().repeatable;
    }
    // The batch is copied and its paths are taken before the batch is moved into the pending
    // writes below.
    queued.batch = batch;
    const QSet<QString> paths = batch.paths();
    auto completion = std::make_shared<Completion>();
    waiting_.emplace(queued.id, completion);
    pending_->add(queued.id, std::move(batch));
    listeners_->refreshCovering(paths);
    // Delivery is left to the event loop because a callback may end the store, and the push below
    // still needs it.
    listeners_->deliverSoon();
    queue_->push(std::move(queued));
    // Named first: g++ 12 destroys a temporary awaiter of a co_await twice.
    Completion::Awaiter awaiter{completion};
    // The store is not used from here on, so the coroutine can resume after its end. A refusal or
    // the closing of the store is thrown from this line.
    co_await awaiter;
}

void FirestoreRestStore::confirmed(const QueuedCommit& commit, const CommitConfirmation& confirmation)
{
    pending_->remove(commit.id);
    if (const auto it = waiting_.find(commit.id); it != waiting_.end()) {
        // Posted, so the caller's code does not run in the middle of this method. The lambda keeps
        // the Completion alive once the entry is erased.
        QTimer::singleShot(0, [c = it->second] { c->finish(nullptr); });
        waiting_.erase(it);
    }
    // Comes between dropping the pending batch and refreshing; otherwise the listeners would fall
    // back to the state from before the write until their next read.
    listeners_->takeConfirmed(commit, confirmation);
    listeners_->refreshCovering(commit.batch.paths());
    // Last: a listener's callback may end this store.
    listeners_->deliver();
}

void FirestoreRestStore::refused(const QueuedCommit& commit, std::exception_ptr error)
{
    // Recorded here as well as thrown to the caller, so a refusal leaves a trace even if the
    // caller ignores it.
    CrashLog::record(errorMessage(error), QString(), QStringLiteral("FirestoreRestStore"));
    pending_->remove(commit.id);
    if (const auto it = waiting_.find(commit.id); it != waiting_.end()) {
        QTimer::singleShot(0, [c = it->second, error] { c->finish(error); });
        waiting_.erase(it);
    }
    // There is no result to take in, so the view goes back to the last known database state with
    // the remaining pending writes over it.
    listeners_->refreshCovering(commit.batch.paths());
    // Last: a listener's callback may end this store.
    listeners_->deliver();
}

// This and the overload below add no handling of their own: callbacks and errors come from the
// listeners object, and the listening ends with the store at the latest.
ListenerRegistration FirestoreRestStore::listen(
    QString documentPath, DocumentCallback onSnapshot, ErrorCallback onError)
{
    return listeners_->listen(std::move(documentPath), std::move(onSnapshot), std::move(onError));
}

ListenerRegistration FirestoreRestStore::listen(Query query, QueryCallback onSnapshot, ErrorCallback onError)
{
    return listeners_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
}

} // namespace ravelin::platform
