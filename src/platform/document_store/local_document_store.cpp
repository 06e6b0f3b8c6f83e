#include "platform/document_store/local_document_store.h"

#include "platform/crash_log.h"
#include "platform/document_store/listener_views.h"
#include "platform/document_store/local_store_engine.h"
#include "platform/document_store/worker_call_p.h"
#include "platform/error.h"
#include "platform/paths.h"

#include <QPointer>
#include <QTimer>

namespace ravelin::platform {

struct LocalDocumentStore::Listener {
    quint64 id = 0;
    ListenerView view;
    // Set once the first read is in; changes before it are part of that read.
    bool started = false;
    // Reads of its data under way: while one is (a fresh start after changes that could
    // not be followed one by one, say), its view may lack some of them.
    int reads = 0;
};

QString LocalDocumentStore::defaultFilePath()
{
    const QString folder = applicationSupportDir();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/document_store.sqlite");
}

LocalDocumentStore::LocalDocumentStore(QString filePath, LocalDocumentStoreOptions options)
    : filePath_(std::move(filePath)), options_(options),
      engine_(std::make_shared<LocalStoreEngine>(filePath_, options.changeLogRetention)),
      watched_(std::make_shared<const WatchSet>()), pollTimer_(new QTimer(this))
{
    pool_.setMaxThreadCount(1);
    pollTimer_->setInterval(options_.pollInterval);
    connect(pollTimer_, &QTimer::timeout, this, [this] {
        if (!pollRunning_)
            poll();
    });
}

LocalDocumentStore::~LocalDocumentStore()
{
    pollTimer_->stop();
    listeners_.clear();
}

QString LocalDocumentStore::databaseId() const { return QStringLiteral("local"); }

QCoro::Task<> LocalDocumentStore::ready()
{
    std::shared_ptr<LocalStoreEngine> engine = engine_;
    WorkerCall<bool> opening(pool_, [engine] {
        engine->open();
        return true;
    });
    co_await opening;
}

QCoro::Task<DocumentSnapshot> LocalDocumentStore::get(QString documentPath)
{
    std::shared_ptr<LocalStoreEngine> engine = engine_;
    WorkerCall<StoredDocument> reading(pool_, [engine, documentPath] { return engine->read(documentPath); });
    const StoredDocument found = co_await reading;
    co_return DocumentSnapshot{documentPath, DocumentPath::idOf(documentPath), found.data.has_value(),
                               found.data.value_or(QVariantMap()), {},
                               found.data ? QString::number(found.updatedBy) : QString()};
}

QCoro::Task<QuerySnapshot> LocalDocumentStore::get(Query query)
{
    std::shared_ptr<LocalStoreEngine> engine = engine_;
    // The snapshot is built on the worker as well: a whole collection's would hold up
    // this thread, and its many small blocks, made here, would later be freed (often on
    // the thread pool) under this thread's allocator lock.
    WorkerCall<QuerySnapshot> reading(pool_, [engine, query] {
        QuerySnapshot snapshot;
        ReadPoint point;
        std::vector<StoredDocument> found = engine->query(QueryMatcher(query), query.limitCount(), &point);
        snapshot.readTime = point.text();
        snapshot.documents.reserve(qsizetype(found.size()));
        snapshot.changes.reserve(qsizetype(found.size()));
        for (StoredDocument& d : found) {
            QString id = DocumentPath::idOf(d.path);
            snapshot.documents.append(DocumentSnapshot{
                std::move(d.path), std::move(id), true, std::move(*d.data), {}, QString::number(d.updatedBy)});
            snapshot.changes.append(DocumentChange{
                DocumentChange::Type::Added, snapshot.documents.last(), -1, int(snapshot.documents.size() - 1)});
        }
        return snapshot;
    });
    QuerySnapshot snapshot = co_await reading;
    co_return snapshot;
}

QCoro::Task<std::optional<QueryChanges>> LocalDocumentStore::changesSince(Query query, QString readTime, QStringList ids)
{
    const std::optional<ReadPoint> since = ReadPoint::fromText(readTime);
    if (!since || query.limitCount())
        co_return std::nullopt;
    std::shared_ptr<LocalStoreEngine> engine = engine_;
    using Changes = std::optional<QueryChanges>;
    WorkerCall<Changes> reading(pool_, [engine, query, since = *since, ids]() -> Changes {
        std::optional<StoredChanges> found = engine->changedSince(QueryMatcher(query), since, ids);
        if (!found)
            return std::nullopt;
        QueryChanges changes;
        changes.documents.reserve(qsizetype(found->documents.size()));
        for (StoredDocument& d : found->documents) {
            QString id = DocumentPath::idOf(d.path);
            changes.documents.append(DocumentSnapshot{
                std::move(d.path), std::move(id), true, std::move(*d.data), {}, QString::number(d.updatedBy)});
        }
        changes.leftOut = std::move(found->leftOut);
        changes.size = found->size;
        changes.readTime = found->point.text();
        return changes;
    });
    std::optional<QueryChanges> changes = co_await reading;
    co_return changes;
}

QCoro::Task<> LocalDocumentStore::commit(WriteBatch batch)
{
    QPointer<LocalDocumentStore> self(this);
    std::shared_ptr<LocalStoreEngine> engine = engine_;
    std::shared_ptr<const WatchSet> watched = watched_;
    WorkerCall<CommitOutcome> committing(
        pool_, [engine, batch = std::move(batch), watched] { return engine->commit(batch, *watched); });
    const CommitOutcome outcome = co_await committing;
    // The batch is committed; with the store gone there is nobody left to tell.
    if (!self)
        co_return;
    applyForeign(outcome.foreign);
    if (self)
        applyOwn(outcome);
}

ListenerRegistration LocalDocumentStore::listen(QString documentPath, DocumentCallback onSnapshot, ErrorCallback onError)
{
    auto listener = std::make_unique<Listener>();
    listener->view = ListenerView::ofDocument(std::move(documentPath), std::move(onSnapshot), std::move(onError));
    return addListener(std::move(listener));
}

ListenerRegistration LocalDocumentStore::listen(Query query, QueryCallback onSnapshot, ErrorCallback onError)
{
    auto listener = std::make_unique<Listener>();
    listener->view = ListenerView::ofQuery(query, std::move(onSnapshot), std::move(onError));
    return addListener(std::move(listener));
}

ListenerRegistration LocalDocumentStore::addListener(std::unique_ptr<Listener> listener)
{
    const quint64 id = nextListenerId_++;
    listener->id = id;
    listeners_.emplace(id, std::move(listener));
    updateWatchSet();
    if (!pollTimer_->isActive())
        pollTimer_->start();
    if (seedFromWider(*listeners_.at(id)))
        QTimer::singleShot(0, this, [this] { deliver(); });
    else
        readListener(id);
    return ListenerRegistration([self = QPointer<LocalDocumentStore>(this), id] {
        if (self)
            self->removeListener(id);
    });
}

// A query within that of a running listener (one started again from a later point,
// say) takes its first result from that listener's documents, which are as up to date
// as any this instance has delivered, rather than from a read of the whole collection;
// what changes afterwards reaches it as it reaches every listener.
bool LocalDocumentStore::seedFromWider(Listener& listener)
{
    if (!listener.view.query)
        return false;
    // A query that cannot run is refused by the read, as any other.
    try {
        listener.view.query->query().validate();
    } catch (const std::exception&) {
        return false;
    }
    const QueryView* wider = nullptr;
    for (const auto& [id, other] : listeners_) {
        if (other.get() == &listener || !other->started || other->reads > 0 || !other->view.query)
            continue;
        const QueryView& view = *other->view.query;
        if (QueryMatcher::within(listener.view.query->query(), view.query())
            && (!wider || view.matchCount() < wider->matchCount()))
            wider = &view;
    }
    if (!wider)
        return false;
    listener.view.query->seedFrom(*wider);
    listener.started = true;
    return true;
}

void LocalDocumentStore::removeListener(quint64 id)
{
    if (listeners_.erase(id) == 0)
        return;
    updateWatchSet();
    if (listeners_.empty())
        pollTimer_->stop();
}

void LocalDocumentStore::failListener(quint64 id, const QString& message)
{
    const auto it = listeners_.find(id);
    if (it == listeners_.end())
        return;
    const ErrorCallback onError = std::move(it->second->view.onError);
    removeListener(id);
    if (onError)
        onError(message);
}

void LocalDocumentStore::updateWatchSet()
{
    auto watched = std::make_shared<WatchSet>();
    for (const auto& [id, listener] : listeners_) {
        if (listener->view.document)
            watched->documents.insert(listener->view.document->path());
        else
            watched->collections.insert(listener->view.query->query().collection());
    }
    watched_ = std::move(watched);
}

// Reads a listener's data whole: its first snapshot, or a fresh start after other
// instances' changes could not be followed one by one.
QCoro::Task<> LocalDocumentStore::readListener(quint64 id)
{
    QPointer<LocalDocumentStore> self(this);
    const auto it = listeners_.find(id);
    if (it == listeners_.end())
        co_return;
    std::shared_ptr<LocalStoreEngine> engine = engine_;
    std::optional<QString> documentPath;
    std::optional<Query> query;
    const ListenerView& view = it->second->view;
    if (view.document)
        documentPath = view.document->path();
    else
        query = view.query->query();
    ++it->second->reads;

    WorkerCall<std::vector<StoredDocument>> reading(pool_, [engine, documentPath, query] {
        if (documentPath)
            return std::vector<StoredDocument>{engine->read(*documentPath)};
        return engine->query(QueryMatcher(*query), std::nullopt);
    });
    std::vector<StoredDocument> found;
    QString failure;
    try {
        found = co_await reading;
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (!self)
        co_return;
    const auto found_it = listeners_.find(id);
    if (found_it == listeners_.end())
        co_return;
    --found_it->second->reads;
    if (!failure.isEmpty()) {
        failListener(id, failure);
        co_return;
    }
    Listener& listener = *found_it->second;
    if (listener.view.document)
        listener.view.document->apply(found.front().data, false);
    else
        listener.view.query->reset(found);
    listener.started = true;
    deliver();
}

QCoro::Task<> LocalDocumentStore::poll()
{
    QPointer<LocalDocumentStore> self(this);
    pollRunning_ = true;
    std::shared_ptr<LocalStoreEngine> engine = engine_;
    std::shared_ptr<const WatchSet> watched = watched_;
    WorkerCall<ForeignChanges> polling(pool_, [engine, watched] { return engine->poll(*watched); });
    ForeignChanges changes;
    QString failure;
    try {
        changes = co_await polling;
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (!self)
        co_return;
    pollRunning_ = false;
    // A failed look is tried again at the next tick; a run of the same failure is
    // logged once.
    if (!failure.isEmpty()) {
        if (failure != lastPollFailure_)
            CrashLog::record(failure, QString(), QStringLiteral("LocalDocumentStore"));
        lastPollFailure_ = failure;
        co_return;
    }
    lastPollFailure_.clear();
    applyForeign(changes);
}

void LocalDocumentStore::applyForeign(const ForeignChanges& changes)
{
    if (changes.gap) {
        for (const auto& [id, listener] : listeners_) {
            if (listener->started)
                readListener(id);
        }
    }
    for (const StoredDocument& d : changes.documents)
        applyDocument(d.path, d.data, false);
    deliver();
}

void LocalDocumentStore::applyOwn(const CommitOutcome& outcome)
{
    QPointer<LocalDocumentStore> self(this);
    const std::vector<StoredDocument>& pending = outcome.pending.empty() ? outcome.committed : outcome.pending;
    for (const StoredDocument& d : pending)
        applyDocument(d.path, d.data, true);
    deliver();
    if (!self)
        return;
    // The commit is done: the pending snapshot's data as committed. Unless a server
    // timestamp resolved, only the metadata changed, which is not delivered.
    for (const StoredDocument& d : outcome.committed)
        applyDocument(d.path, d.data, false);
    deliver();
}

void LocalDocumentStore::applyDocument(const QString& path, const std::optional<QVariantMap>& data, bool pending)
{
    for (const auto& [id, listener] : listeners_) {
        if (listener->started && listener->view.covers(path))
            listener->view.apply(path, data, pending);
    }
}

void LocalDocumentStore::deliver()
{
    deliverViews(*this, listeners_, [](const Listener& listener) { return listener.started; });
}

} // namespace ravelin::platform
