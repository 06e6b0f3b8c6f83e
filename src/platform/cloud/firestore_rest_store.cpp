#include "platform/cloud/firestore_rest_store.h"

#include "platform/cloud/cloud_service_error.h"
#include "platform/cloud/firestore_pending_writes.h"
#include "platform/cloud/firestore_rest_client.h"
#include "platform/cloud/firestore_write_queue.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_path.h"
#include "platform/document_store/listener_views.h"
#include "platform/document_store/value_order.h"
#include "platform/ids.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <coroutine>

namespace ravelin::platform {

namespace {

// A document's state as the database gave it, and the database time at which it was
// so (for a write this device saw confirmed, the commit time).
struct Known {
    DocumentState state;
    qint64 at = 0;
};

bool sameState(const DocumentState& a, const DocumentState& b)
{
    return a.has_value() == b.has_value() && (!a || sameData(*a, *b));
}

QDateTime timeOf(qint64 nanos)
{
    return QDateTime::fromMSecsSinceEpoch(nanos / 1'000'000, Qt::UTC);
}

} // namespace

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
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }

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

struct FirestoreRestStore::Listener {
    quint64 id = 0;
    std::optional<QString> documentPath;
    std::optional<Query> query;
    std::optional<DocumentView> documentView;
    std::optional<QueryView> queryView;
    DocumentCallback onDocument;
    QueryCallback onQuery;
    ErrorCallback onError;

    // What the database last said: the document, or the query's documents by id
    // (kept also when they stop matching, for their time). A read cut off by its limit
    // leaves its last document as the boundary, past which nothing is known.
    std::optional<Known> document;
    QHash<QString, Known> documents;
    std::optional<std::pair<QString, QVariantMap>> boundary;

    bool started = false; // the first read is in
    bool ready = false; // the view can be shown: the read reaches far enough
    bool polling = false;
    bool pollAgain = false;
    std::chrono::milliseconds interval{0};
    std::unique_ptr<QTimer> timer;
    QString lastFailure;

    bool covers(const QString& path) const
    {
        return documentPath ? *documentPath == path : DocumentPath::parentOf(path) == query->collection();
    }
    // Whether the document sorts after the boundary, where the read did not reach.
    bool beyond(const QString& id, const QVariantMap& data) const
    {
        return boundary && queryView->matcher().compare(id, data, boundary->first, boundary->second) > 0;
    }
};

FirestoreRestStore::FirestoreRestStore(
    FirestoreRestOptions options, QNetworkAccessManager& network, IdTokenSource tokens)
    : options_(std::move(options)), pending_(std::make_unique<FirestorePendingWrites>())
{
    if (options_.deviceId.isEmpty())
        options_.deviceId = uuidV4();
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
}

FirestoreRestStore::~FirestoreRestStore()
{
    listeners_.clear();
    const auto closed = std::make_exception_ptr(
        Error(QStringLiteral("The connection to the cloud database was closed before the write was confirmed")));
    for (auto& [id, completion] : waiting_)
        QTimer::singleShot(0, [c = completion, closed] { c->finish(closed); });
}

QString FirestoreRestStore::databaseId() const
{
    return options_.databaseId;
}

int FirestoreRestStore::pendingWriteCount() const
{
    return int(waiting_.size());
}

QString FirestoreRestStore::writeProblem() const
{
    return queue_->problem();
}

std::optional<DocumentState> FirestoreRestStore::serverState(const QString& path) const
{
    std::optional<Known> best;
    const QString id = DocumentPath::idOf(path);
    for (const auto& [key, l] : listeners_) {
        std::optional<Known> known;
        if (l->documentPath && *l->documentPath == path && l->document)
            known = l->document;
        else if (l->query && l->query->collection() == DocumentPath::parentOf(path) && l->documents.contains(id))
            known = l->documents.value(id);
        if (known && (!best || known->at > best->at))
            best = known;
    }
    if (!best)
        return std::nullopt;
    return best->state;
}

QCoro::Task<DocumentSnapshot> FirestoreRestStore::get(QString documentPath)
{
    DocumentPath::requireDocument(documentPath);
    QPointer<FirestoreRestStore> self(this);
    const FirestoreRestClient client = *client_;
    const ServerDocument found = co_await client.getDocument(documentPath);
    DocumentState state = found.data;
    bool pending = false;
    if (self && pending_->touches(documentPath)) {
        state = pending_->apply(documentPath, found.data).value_or(found.data);
        pending = true;
    }
    co_return DocumentSnapshot{documentPath, DocumentPath::idOf(documentPath), state.has_value(),
        state.value_or(QVariantMap()), SnapshotMetadata{pending, false}};
}

QCoro::Task<QuerySnapshot> FirestoreRestStore::get(Query query)
{
    query.validate();
    QuerySnapshot snapshot;
    const std::optional<int> limit = query.limitCount();
    if (limit && *limit == 0)
        co_return snapshot;
    QPointer<FirestoreRestStore> self(this);
    const QSet<QString> touched = pending_->pathsIn(query.collection());
    const std::optional<int> fetch = limit ? std::optional<int>(*limit + int(touched.size())) : std::nullopt;
    const FirestoreRestClient client = *client_;
    const ServerRead read = co_await client.runQuery(query, fetch);

    const QueryMatcher matcher(query);
    struct Entry {
        QString path;
        QVariantMap data;
        bool pending;
    };
    QHash<QString, Entry> entries;
    for (const ServerDocument& d : read.documents)
        entries.insert(DocumentPath::idOf(d.path), Entry{d.path, *d.data, false});
    const bool cut = fetch && int(read.documents.size()) >= *fetch && !read.documents.empty();
    const ServerDocument* last = cut ? &read.documents.back() : nullptr;
    if (self) {
        for (const QString& path : touched) {
            const QString id = DocumentPath::idOf(path);
            std::optional<DocumentState> base;
            if (entries.contains(id))
                base = DocumentState(entries.value(id).data);
            else
                base = serverState(path);
            const std::optional<DocumentState> state = pending_->apply(path, base);
            if (!state)
                continue;
            entries.remove(id);
            const bool inReach
                = !last || matcher.compare(id, **state, DocumentPath::idOf(last->path), *last->data) <= 0;
            if (*state && matcher.matches(id, **state) && inReach)
                entries.insert(id, Entry{path, **state, true});
        }
    }
    QStringList ids = entries.keys();
    std::sort(ids.begin(), ids.end(), [&](const QString& a, const QString& b) {
        return matcher.compare(a, entries.value(a).data, b, entries.value(b).data) < 0;
    });
    if (limit && ids.size() > *limit)
        ids.resize(*limit);
    for (const QString& id : ids) {
        const Entry& e = entries[id];
        snapshot.documents.append(DocumentSnapshot{e.path, id, true, e.data, SnapshotMetadata{e.pending, false}});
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
    QueuedCommit queued;
    queued.id = nextCommitId_++;
    queued.commitId = uuidV4();
    QSet<QString> paths;
    for (const Write& w : batch.writes()) {
        queued.writes.append(encodeWrite(w, client_->names()));
        queued.repeatable = queued.repeatable && queued.writes.last().repeatable;
        paths.insert(w.path);
    }
    queued.batch = batch;
    auto completion = std::make_shared<Completion>();
    waiting_.emplace(queued.id, completion);
    pending_->add(queued.id, std::move(batch));
    refreshCovering(paths);
    deliverSoon();
    queue_->push(std::move(queued));
    // Named first: g++ 12 destroys a temporary awaiter of a co_await twice.
    Completion::Awaiter awaiter{completion};
    co_await awaiter;
}

void FirestoreRestStore::confirmed(const QueuedCommit& commit, const CommitConfirmation& confirmation)
{
    pending_->remove(commit.id);
    if (const auto it = waiting_.find(commit.id); it != waiting_.end()) {
        QTimer::singleShot(0, [c = it->second] { c->finish(nullptr); });
        waiting_.erase(it);
    }
    const QDateTime commitTime = timeOf(confirmation.knownAt);
    QSet<QString> paths;
    for (const Write& w : commit.batch.writes())
        paths.insert(w.path);
    for (auto& [id, l] : listeners_) {
        if (!l->started || std::none_of(paths.cbegin(), paths.cend(), [&](const QString& p) { return l->covers(p); }))
            continue;
        // Other devices may answer this write: look again soon.
        l->interval = options_.pollInterval;
        if (l->timer->isActive() && l->timer->remainingTime() > int(options_.pollInterval.count()))
            schedule(*l, options_.pollInterval);
        for (const QString& path : paths) {
            if (!l->covers(path))
                continue;
            // Found applied through the receipt, the commit's time and values are not
            // known: a state read meanwhile may hold the write already, so read again.
            if (!confirmation.result) {
                schedule(*l, std::chrono::milliseconds(0));
                continue;
            }
            const QString docId = DocumentPath::idOf(path);
            std::optional<DocumentState> base;
            if (l->documentPath)
                base = l->document->state;
            else if (l->documents.contains(docId))
                base = l->documents.value(docId).state;
            else
                base = serverState(path);
            const std::optional<DocumentState> state
                = committedState(commit.batch, commit.writes, *confirmation.result, commitTime, path, base);
            if (!state) {
                // Its data before the write was not known here: read it.
                schedule(*l, std::chrono::milliseconds(0));
                continue;
            }
            // A state read at or after the commit time holds the write already.
            const Known known{*state, confirmation.knownAt};
            if (l->documentPath && l->document->at < known.at)
                l->document = known;
            else if (l->query && (!l->documents.contains(docId) || l->documents.value(docId).at < known.at))
                l->documents.insert(docId, known);
        }
    }
    refreshCovering(paths);
    // Last: a listener's callback may end this store.
    deliver();
}

void FirestoreRestStore::refused(const QueuedCommit& commit, std::exception_ptr error)
{
    CrashLog::record(errorMessage(error), QString(), QStringLiteral("FirestoreRestStore"));
    pending_->remove(commit.id);
    if (const auto it = waiting_.find(commit.id); it != waiting_.end()) {
        QTimer::singleShot(0, [c = it->second, error] { c->finish(error); });
        waiting_.erase(it);
    }
    QSet<QString> paths;
    for (const Write& w : commit.batch.writes())
        paths.insert(w.path);
    refreshCovering(paths);
    // Last: a listener's callback may end this store.
    deliver();
}

ListenerRegistration FirestoreRestStore::listen(
    QString documentPath, DocumentCallback onSnapshot, ErrorCallback onError)
{
    auto listener = std::make_unique<Listener>();
    QString invalid;
    try {
        DocumentPath::requireDocument(documentPath);
    } catch (const Error& e) {
        invalid = e.message();
    }
    listener->documentView.emplace(documentPath);
    listener->documentPath = std::move(documentPath);
    listener->onDocument = std::move(onSnapshot);
    listener->onError = std::move(onError);
    return addListener(std::move(listener), invalid);
}

ListenerRegistration FirestoreRestStore::listen(Query query, QueryCallback onSnapshot, ErrorCallback onError)
{
    auto listener = std::make_unique<Listener>();
    QString invalid;
    try {
        query.validate();
    } catch (const Error& e) {
        invalid = e.message();
    }
    listener->queryView.emplace(query);
    listener->query = std::move(query);
    listener->onQuery = std::move(onSnapshot);
    listener->onError = std::move(onError);
    return addListener(std::move(listener), invalid);
}

ListenerRegistration FirestoreRestStore::addListener(std::unique_ptr<Listener> listener, QString invalid)
{
    const quint64 id = nextListenerId_++;
    listener->id = id;
    listener->interval = options_.pollInterval;
    listener->timer = std::make_unique<QTimer>();
    listener->timer->setSingleShot(true);
    connect(listener->timer.get(), &QTimer::timeout, this,
        [this, id] { startDetached(poll(id), QStringLiteral("cloud-listener-poll")); });
    Listener& l = *listener;
    listeners_.emplace(id, std::move(listener));
    if (invalid.isEmpty())
        schedule(l, std::chrono::milliseconds(0));
    else
        QTimer::singleShot(0, this, [this, id, invalid] { failListener(id, invalid); });
    return ListenerRegistration([self = QPointer<FirestoreRestStore>(this), id] {
        if (self)
            self->removeListener(id);
    });
}

void FirestoreRestStore::removeListener(quint64 id)
{
    listeners_.erase(id);
}

void FirestoreRestStore::failListener(quint64 id, const QString& message)
{
    const auto it = listeners_.find(id);
    if (it == listeners_.end())
        return;
    const ErrorCallback onError = std::move(it->second->onError);
    listeners_.erase(it);
    if (onError)
        onError(message);
}

void FirestoreRestStore::schedule(Listener& listener, std::chrono::milliseconds delay)
{
    listener.timer->start(delay);
}

int FirestoreRestStore::fetchLimitOf(const Listener& listener) const
{
    const std::optional<int> limit = listener.query ? listener.query->limitCount() : std::nullopt;
    if (!limit)
        return -1;
    return *limit + int(pending_->pathsIn(listener.query->collection()).size());
}

QCoro::Task<> FirestoreRestStore::poll(quint64 id)
{
    QPointer<FirestoreRestStore> self(this);
    auto it = listeners_.find(id);
    if (it == listeners_.end())
        co_return;
    Listener* l = it->second.get();
    if (l->polling) {
        l->pollAgain = true;
        co_return;
    }
    l->polling = true;
    const int fetch = fetchLimitOf(*l);
    const std::optional<QString> documentPath = l->documentPath;
    const std::optional<Query> query = l->query;
    const FirestoreRestClient client = *client_;

    ServerRead read;
    std::exception_ptr error;
    if (fetch != 0) {
        try {
            const QStringList paths = documentPath ? QStringList{*documentPath} : QStringList();
            if (documentPath)
                read = co_await client.batchGet(paths);
            else
                read = co_await client.runQuery(*query, fetch < 0 ? std::nullopt : std::optional<int>(fetch));
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (!self)
        co_return;
    it = listeners_.find(id);
    if (it == listeners_.end())
        co_return;
    l = it->second.get();
    l->polling = false;

    if (error) {
        QString message = errorMessage(error);
        CloudServiceError::Outcome outcome = CloudServiceError::Outcome::Unknown;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            outcome = CloudServiceError::outcomeOf(e);
        }
        if (outcome == CloudServiceError::Outcome::Refused) {
            failListener(id, message);
            co_return;
        }
        // The read is tried again, less often while it keeps failing; a run of the
        // same failure is logged once.
        if (message != l->lastFailure)
            CrashLog::record(message, QString(), QStringLiteral("FirestoreRestStore listener"));
        l->lastFailure = message;
        l->interval = std::min(l->interval * 2, options_.longestPollInterval);
        schedule(*l, l->interval);
        co_return;
    }
    l->lastFailure.clear();
    absorb(*l, read, fetch);
    refresh(*l);
    deliver();
    if (!self)
        co_return;
    it = listeners_.find(id);
    if (it == listeners_.end())
        co_return;
    l = it->second.get();
    // A query with limit 0 never has anything to show.
    if (fetch == 0)
        co_return;
    // A view that the read did not reach far enough for has asked for another already.
    if (!l->ready)
        co_return;
    schedule(*l, std::exchange(l->pollAgain, false) ? std::chrono::milliseconds(0) : l->interval);
}

void FirestoreRestStore::absorb(Listener& l, const ServerRead& read, int fetchedLimit)
{
    bool changed = !l.started;
    if (l.documentPath) {
        const Known now{read.documents.empty() ? DocumentState() : read.documents.front().data, read.readTime};
        if (!l.document || l.document->at <= now.at) {
            changed = changed || !sameState(l.document->state, now.state);
            l.document = now;
        }
    } else {
        QHash<QString, Known> next;
        // A write this device saw confirmed after the read was made stays as it is.
        for (auto it = l.documents.cbegin(); it != l.documents.cend(); ++it) {
            if (it->at > read.readTime)
                next.insert(it.key(), it.value());
        }
        for (const ServerDocument& d : read.documents) {
            const QString id = DocumentPath::idOf(d.path);
            if (!next.contains(id))
                next.insert(id, Known{d.data, read.readTime});
        }
        if (!changed) {
            for (auto it = next.cbegin(); it != next.cend() && !changed; ++it) {
                const auto old = l.documents.constFind(it.key());
                changed = old == l.documents.cend() || !sameState(old->state, it->state);
            }
            for (auto it = l.documents.cbegin(); it != l.documents.cend() && !changed; ++it)
                changed = it->state && !next.contains(it.key());
        }
        l.documents = std::move(next);
        l.boundary.reset();
        if (fetchedLimit > 0 && int(read.documents.size()) >= fetchedLimit) {
            const ServerDocument& last = read.documents.back();
            l.boundary = std::make_pair(DocumentPath::idOf(last.path), *last.data);
        }
    }
    l.started = true;
    l.interval = changed ? options_.pollInterval : std::min(l.interval * 2, options_.longestPollInterval);
}

void FirestoreRestStore::refreshCovering(const QSet<QString>& paths)
{
    for (auto& [id, l] : listeners_) {
        if (std::any_of(paths.cbegin(), paths.cend(), [&](const QString& p) { return l->covers(p); }))
            refresh(*l);
    }
}

void FirestoreRestStore::refresh(Listener& l)
{
    if (!l.started)
        return;
    if (l.documentPath) {
        const std::optional<DocumentState> state = pending_->apply(*l.documentPath, l.document->state);
        l.documentView->apply(state.value_or(l.document->state), pending_->touches(*l.documentPath));
        l.ready = true;
        return;
    }
    const QueryMatcher& matcher = l.queryView->matcher();
    const QString& collection = l.query->collection();
    std::vector<StoredDocument> server;
    QSet<QString> shown;
    for (auto it = l.documents.cbegin(); it != l.documents.cend(); ++it) {
        if (it->state && matcher.matches(it.key(), *it->state) && !l.beyond(it.key(), *it->state)) {
            server.push_back(StoredDocument{collection + u'/' + it.key(), it->state});
            shown.insert(it.key());
        }
    }
    std::sort(server.begin(), server.end(), [&](const StoredDocument& a, const StoredDocument& b) {
        return matcher.compare(DocumentPath::idOf(a.path), *a.data, DocumentPath::idOf(b.path), *b.data) < 0;
    });

    std::vector<StoredDocument> overlaid;
    for (const QString& path : pending_->pathsIn(collection)) {
        const QString id = DocumentPath::idOf(path);
        const std::optional<DocumentState> base
            = l.documents.contains(id) ? std::optional<DocumentState>(l.documents.value(id).state) : serverState(path);
        const std::optional<DocumentState> state = pending_->apply(path, base);
        if (!state)
            continue;
        const bool shownNow = *state && matcher.matches(id, **state) && !l.beyond(id, **state);
        overlaid.push_back(StoredDocument{path, shownNow ? *state : DocumentState()});
        if (shownNow)
            shown.insert(id);
        else
            shown.remove(id);
    }
    const std::optional<int> limit = l.query->limitCount();
    l.ready = !l.boundary || (limit && shown.size() >= *limit);
    if (!l.ready) {
        // The read stops short of what the pending writes took out of its window:
        // read again, a little further (fetchLimitOf).
        if (!l.polling)
            schedule(l, std::chrono::milliseconds(0));
        return;
    }
    l.queryView->reset(server);
    for (const StoredDocument& d : overlaid)
        l.queryView->apply(d, true);
}

void FirestoreRestStore::deliverSoon()
{
    if (deliveryPosted_)
        return;
    deliveryPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        deliveryPosted_ = false;
        deliver();
    });
}

void FirestoreRestStore::deliver()
{
    QPointer<FirestoreRestStore> self(this);
    std::vector<quint64> ids;
    ids.reserve(listeners_.size());
    for (const auto& [id, listener] : listeners_)
        ids.push_back(id);
    for (const quint64 id : ids) {
        // A callback may remove listeners, or destroy the store.
        if (!self)
            return;
        const auto it = listeners_.find(id);
        if (it == listeners_.end() || !it->second->started || !it->second->ready)
            continue;
        Listener& listener = *it->second;
        if (listener.documentView) {
            if (std::optional<DocumentSnapshot> snapshot = listener.documentView->takeSnapshot()) {
                const DocumentCallback onSnapshot = listener.onDocument;
                onSnapshot(*snapshot);
            }
        } else if (std::optional<QuerySnapshot> snapshot = listener.queryView->takeSnapshot()) {
            const QueryCallback onSnapshot = listener.onQuery;
            onSnapshot(*snapshot);
        }
    }
}

} // namespace ravelin::platform
