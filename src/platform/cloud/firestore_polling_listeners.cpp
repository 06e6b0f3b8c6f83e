/*
 * Keeps document and query listeners up to date by reading the database repeatedly, on a timer for
 * each listener. poll makes the read, absorb merges the answer into what is known, refresh
 * rebuilds the view from that and the pending writes, and deliver hands out the views that are
 * ready. Confirmed writes come in through takeConfirmed without waiting for a read. Known states
 * carry the database's time, so an older read does not replace a newer commit. Awaits and
 * callbacks can end with the listener or this whole object gone, so poll checks for both
 * afterwards.
 */
#include "platform/cloud/firestore_polling_listeners.h"

#include "platform/cloud/cloud_service_error.h"
#include "platform/cloud/firestore_write_queue.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/document_store/document_path.h"
#include "platform/document_store/listener_views.h"
#include "platform/document_store/value_order.h"

#include <QHash>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace ravelin::platform {

namespace {

// A document's state as the database gave it, and the database time at which it was
// so (for a write this device saw confirmed, the commit time).
struct Known {
    // An empty state means that the document is known not to exist; having no Known at all means
    // that nothing was learned about it.
    DocumentState state;
    // In nanoseconds since the epoch, the unit that timeOf takes.
    qint64 at = 0;
};

// Two missing documents are equal, but a missing document differs from one without fields.
bool sameState(const DocumentState& a, const DocumentState& b)
{
    return a.has_value() == b.has_value() && (!a || sameData(*a, *b));
}

QDateTime timeOf(qint64 nanos)
{
    // The division drops everything below a millisecond, so 1'500'000 becomes 1 ms. Ages are
    // therefore compared by the nanosecond values and not by this time.
    return QDateTime::fromMSecsSinceEpoch(nanos / 1'000'000, Qt::UTC);
}

} // namespace

struct FirestorePollingListeners::Listener {
    ListenerView view;

    // What the database last said: the document, or the query's documents by id
    // (kept also when they stop matching, for their time). A read cut off by its limit
    // leaves its last document as the boundary, past which nothing is known.
    std::optional<Known> document;
    QHash<QString, Known> documents;
    std::optional<std::pair<QString, QVariantMap>> boundary;

    bool started = false; // the first read is in
    bool ready = false; // the view can be shown: the read reaches far enough
    // One read at most is under way for a listener. A poll that comes due meanwhile sets pollAgain
    // and returns, and the running one makes up for it.
    bool polling = false;
    bool pollAgain = false;
    // The wait before the next routine read: pollInterval_ after a change, doubled up to
    // longestPollInterval_ while reads find nothing new or fail.
    std::chrono::milliseconds interval{0};
    std::unique_ptr<QTimer> timer;
    QString lastFailure;

    bool isDocument() const { return view.document.has_value(); }
    const QString& documentPath() const { return view.document->path(); }
    const Query& query() const { return view.query->query(); }
    // Whether the document sorts after the boundary, where the read did not reach.
    bool beyond(const QString& id, const QVariantMap& data) const
    {
        // The boundary document itself is not beyond, and without a boundary nothing is, because
        // the read then covered the whole result.
        return boundary && view.query->matcher().compare(id, data, boundary->first, boundary->second) > 0;
    }
};

FirestorePollingListeners::FirestorePollingListeners(const FirestoreRestClient& client,
    const FirestorePendingWrites& pending, std::chrono::milliseconds pollInterval,
    std::chrono::milliseconds longestPollInterval)
    : client_(client), pending_(pending), pollInterval_(pollInterval), longestPollInterval_(longestPollInterval)
{
}

FirestorePollingListeners::~FirestorePollingListeners() = default;

std::optional<DocumentState> FirestorePollingListeners::serverState(const QString& path) const
{
    // Several listeners may hold the same document from different reads or commits, so the state
    // with the latest time is taken.
    std::optional<Known> best;
    const QString id = DocumentPath::idOf(path);
    for (const auto& [key, l] : listeners_) {
        std::optional<Known> known;
        if (l->isDocument() && l->documentPath() == path && l->document)
            known = l->document;
        else if (!l->isDocument() && l->query().collection() == DocumentPath::parentOf(path)
                 && l->documents.contains(id))
            known = l->documents.value(id);
        if (known && (!best || known->at > best->at))
            best = known;
    }
    if (!best)
        return std::nullopt;
    return best->state;
}

// This changes just what the listeners know and when they read next. The views follow when refresh
// and deliver run.
void FirestorePollingListeners::takeConfirmed(const QueuedCommit& commit, const CommitConfirmation& confirmation)
{
    const QDateTime commitTime = timeOf(confirmation.knownAt);
    const QSet<QString> paths = commit.batch.paths();
    for (auto& [id, l] : listeners_) {
        // Before its first read a document listener has no state to apply the write to, and
        // l->document must not be dereferenced.
        if (!l->started
            || std::none_of(paths.cbegin(), paths.cend(), [&](const QString& p) { return l->view.covers(p); }))
            continue;
        // Other devices may answer this write: look again soon.
        l->interval = pollInterval_;
        // A waiting read is brought forward but not put off: at an interval of 2 s, one due in 8 s
        // restarts at 2 s, while one due in 1 s is left alone.
        if (l->timer->isActive() && l->timer->remainingTime() > int(pollInterval_.count()))
            schedule(*l, pollInterval_);
        for (const QString& path : paths) {
            if (!l->view.covers(path))
                continue;
            // Found applied through the receipt, the commit's time and values are not
            // known: a state read meanwhile may hold the write already, so read again.
            if (!confirmation.result) {
                schedule(*l, std::chrono::milliseconds(0));
                continue;
            }
            const QString docId = DocumentPath::idOf(path);
            // The state to replay the batch on. A query listener that does not hold the document
            // borrows it from another listener, and base stays empty if none has it.
            std::optional<DocumentState> base;
            if (l->isDocument())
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
            if (l->isDocument() && l->document->at < known.at)
                l->document = known;
            else if (!l->isDocument() && (!l->documents.contains(docId) || l->documents.value(docId).at < known.at))
                l->documents.insert(docId, known);
        }
    }
}

ListenerRegistration FirestorePollingListeners::listen(
    QString documentPath, DocumentStore::DocumentCallback onSnapshot, DocumentStore::ErrorCallback onError)
{
    auto listener = std::make_unique<Listener>();
    QString invalid;
    // A bad path is not thrown at the caller. Its message goes to addListener, which reports it
    // through onError from the event loop, after the registration has been returned. An invalid
    // query is treated alike.
    try {
        DocumentPath::requireDocument(documentPath);
    } catch (const Error& e) {
        invalid = e.message();
    }
    listener->view = ListenerView::ofDocument(std::move(documentPath), std::move(onSnapshot), std::move(onError));
    return addListener(std::move(listener), invalid);
}

ListenerRegistration FirestorePollingListeners::listen(
    Query query, DocumentStore::QueryCallback onSnapshot, DocumentStore::ErrorCallback onError)
{
    auto listener = std::make_unique<Listener>();
    QString invalid;
    try {
        query.validate();
    } catch (const Error& e) {
        invalid = e.message();
    }
    listener->view = ListenerView::ofQuery(query, std::move(onSnapshot), std::move(onError));
    return addListener(std::move(listener), invalid);
}

ListenerRegistration FirestorePollingListeners::addListener(std::unique_ptr<Listener> listener, QString invalid)
{
    const quint64 id = nextId_++;
    listener->interval = pollInterval_;
    listener->timer = std::make_unique<QTimer>();
    listener->timer->setSingleShot(true);
    // The timer captures the id and not the listener, so poll can look up whether the listener
    // still exists.
    connect(listener->timer.get(), &QTimer::timeout, this,
        [this, id] { startDetached(poll(id), QStringLiteral("cloud-listener-poll")); });
    // Moving the unique_ptr into the map does not move the Listener itself, so this reference
    // stays valid.
    Listener& l = *listener;
    listeners_.emplace(id, std::move(listener));
    if (invalid.isEmpty())
        schedule(l, std::chrono::milliseconds(0));
    else
        QTimer::singleShot(0, this, [this, id, invalid] { failListener(id, invalid); });
    // The registration may outlive this object, hence the guarded pointer. Removing an id that is
    // already gone, for example after failListener, does nothing.
    return ListenerRegistration([self = QPointer<FirestorePollingListeners>(this), id] {
        if (self)
            self->removeListener(id);
    });
}

void FirestorePollingListeners::removeListener(quint64 id)
{
    listeners_.erase(id);
}

void FirestorePollingListeners::failListener(quint64 id, const QString& message)
{
    const auto it = listeners_.find(id);
    if (it == listeners_.end())
        return;
    // The callback is moved out and the listener erased before the call, so the callback may
    // itself add or remove listeners without touching an entry still in use.
    const DocumentStore::ErrorCallback onError = std::move(it->second->view.onError);
    listeners_.erase(it);
    if (onError)
        onError(message);
}

void FirestorePollingListeners::schedule(Listener& listener, std::chrono::milliseconds delay)
{
    // Starting a timer that is already running restarts it, so the latest call decides and reads
    // do not pile up.
    listener.timer->start(delay);
}

int FirestorePollingListeners::fetchLimitOf(const Listener& listener) const
{
    const std::optional<int> limit = listener.isDocument() ? std::nullopt : listener.query().limitCount();
    // -1 stands for a read without a limit.
    if (!limit)
        return -1;
    // A pending write can take its document out of the result, so the read goes one document
    // further for each. With a limit of 10 and 3 pending documents in the collection, 13 are
    // fetched, and 10 remain even if all 3 drop out.
    return *limit + int(pending_.pathsIn(listener.query().collection()).size());
}

QCoro::Task<> FirestorePollingListeners::poll(quint64 id)
{
    // Lets the code after the await find out whether this object still exists before it touches a
    // member.
    QPointer<FirestorePollingListeners> self(this);
    auto it = listeners_.find(id);
    if (it == listeners_.end())
        co_return;
    Listener* l = it->second.get();
    if (l->polling) {
        l->pollAgain = true;
        co_return;
    }
    l->polling = true;
    // What the read needs is copied into locals, the client included, because the listener or this
    // object may vanish during the await. fetch also tells absorb later which limit the answer was
    // read with, even if the pending writes have changed since.
    const int fetch = fetchLimitOf(*l);
    const std::optional<QString> documentPath
        = l->isDocument() ? std::optional<QString>(l->documentPath()) : std::nullopt;
    const std::optional<Query> query = l->isDocument() ? std::nullopt : std::optional<Query>(l->query());
    const FirestoreRestClient client = client_;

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
            // The failure is held back so that it passes the same two existence checks as a
            // successful read.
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
            // An exception_ptr can be examined only by throwing it again.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            outcome = CloudServiceError::outcomeOf(e);
        }
        // The same request would be refused again, so the listener ends here; with the other
        // outcomes it lives on and retries.
        if (outcome == CloudServiceError::Outcome::Refused) {
            failListener(id, message);
            co_return;
        }
        // The read is tried again, less often while it keeps failing; a run of the
        // same failure is logged once.
        if (message != l->lastFailure)
            CrashLog::record(message, QString(), QStringLiteral("FirestoreRestStore listener"));
        l->lastFailure = message;
        // With an interval of 2 s and a longest one of 30 s, repeated failures wait 4, 8, 16, 30
        // and again 30 s.
        l->interval = std::min(l->interval * 2, longestPollInterval_);
        schedule(*l, l->interval);
        co_return;
    }
    l->lastFailure.clear();
    // A read that finds what the last one found changes nothing shown: the view is
    // neither rebuilt nor delivered.
    if (absorb(*l, read, fetch) || !l->ready) {
        refresh(*l);
        // The callbacks run in here and may remove this listener or destroy this object, so both
        // are checked once more.
        deliver();
        if (!self)
            co_return;
    }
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
    // exchange reads and clears the mark in one step, so a poll missed during the read leads to
    // one immediate read and not to an endless run of them.
    schedule(*l, std::exchange(l->pollAgain, false) ? std::chrono::milliseconds(0) : l->interval);
}

// Returns whether the view has to be rebuilt. An answer older than what is already known does not
// replace it.
bool FirestorePollingListeners::absorb(Listener& l, const ServerRead& read, int fetchedLimit)
{
    // The first read counts as a change even when it finds nothing, so an empty result is shown
    // too.
    bool changed = !l.started;
    bool boundaryMoved = false;
    if (l.isDocument()) {
        const Known now{read.documents.empty() ? DocumentState() : read.documents.front().data, read.readTime};
        if (!l.document || l.document->at <= now.at) {
            // On the first read l.document is empty, but changed is already true then, so the
            // short circuit keeps it from being dereferenced.
            changed = changed || !sameState(l.document->state, now.state);
            l.document = now;
        }
    } else {
        // Built afresh, so documents absent from the answer drop out unless their known state is
        // newer than the read.
        QHash<QString, Known> next;
        // A write this device saw confirmed after the read was made stays as it is.
        for (auto it = l.documents.cbegin(); it != l.documents.cend(); ++it) {
            if (it->at > read.readTime)
                next.insert(it.key(), it.value());
        }
        for (const ServerDocument& d : read.documents) {
            const QString id = DocumentPath::idOf(d.path);
            // An entry already in next is newer than this answer and wins.
            if (!next.contains(id))
                next.insert(id, Known{d.data, read.readTime});
        }
        if (!changed) {
            for (auto it = next.cbegin(); it != next.cend() && !changed; ++it) {
                const auto old = l.documents.constFind(it.key());
                changed = old == l.documents.cend() || !sameState(old->state, it->state);
            }
            // A document that dropped out is a change only if it was known to exist; forgetting
            // one known to be missing alters nothing.
            for (auto it = l.documents.cbegin(); it != l.documents.cend() && !changed; ++it)
                changed = it->state && !next.contains(it.key());
        }
        l.documents = std::move(next);
        std::optional<std::pair<QString, QVariantMap>> boundary;
        // An answer as long as its limit may have been cut off. If 13 were asked for and 13 came,
        // the last becomes the boundary; if 12 came, the result is complete and there is none.
        if (fetchedLimit > 0 && int(read.documents.size()) >= fetchedLimit) {
            const ServerDocument& last = read.documents.back();
            boundary = std::make_pair(DocumentPath::idOf(last.path), *last.data);
        }
        // The two boundaries are compared in detail only once both are known to be set. A moved
        // boundary matters even with equal documents, because it decides which of them may be
        // shown.
        boundaryMoved = boundary.has_value() != l.boundary.has_value()
                        || (boundary && (boundary->first != l.boundary->first
                                         || !sameData(boundary->second, l.boundary->second)));
        l.boundary = std::move(boundary);
    }
    l.started = true;
    // A boundary that moved without any changed state does not shorten the interval.
    l.interval = changed ? pollInterval_ : std::min(l.interval * 2, longestPollInterval_);
    return changed || boundaryMoved;
}

// Rebuilds views without delivering them, so deliver or deliverSoon has to follow before the
// listeners see anything.
void FirestorePollingListeners::refreshCovering(const QSet<QString>& paths)
{
    for (auto& [id, l] : listeners_) {
        if (std::any_of(paths.cbegin(), paths.cend(), [&](const QString& p) { return l->view.covers(p); }))
            refresh(*l);
    }
}

void FirestorePollingListeners::refresh(Listener& l)
{
    if (!l.started)
        return;
    if (l.isDocument()) {
        // After the first read l.document is set. A missing document is passed as a known state,
        // so the pending writes are applied to it as to a document that does not exist.
        const std::optional<DocumentState> state = pending_.apply(l.documentPath(), l.document->state);
        l.view.document->apply(state.value_or(l.document->state), pending_.touches(l.documentPath()));
        l.ready = true;
        return;
    }
    const QueryMatcher& matcher = l.view.query->matcher();
    const QString& collection = l.query().collection();
    std::vector<StoredDocument> server;
    QSet<QString> shown;
    for (auto it = l.documents.cbegin(); it != l.documents.cend(); ++it) {
        // The known documents include some that must not be shown: missing ones, ones that a
        // confirmed write stopped from matching, and ones past the boundary, where unread
        // documents could belong in between.
        if (it->state && matcher.matches(it.key(), *it->state) && !l.beyond(it.key(), *it->state)) {
            server.push_back(StoredDocument{collection + u'/' + it.key(), it->state});
            shown.insert(it.key());
        }
    }
    // The comparison dereferences the data, which is sound because only existing documents were
    // added above.
    std::sort(server.begin(), server.end(), [&](const StoredDocument& a, const StoredDocument& b) {
        return matcher.compare(DocumentPath::idOf(a.path), *a.data, DocumentPath::idOf(b.path), *b.data) < 0;
    });

    std::vector<StoredDocument> overlaid;
    for (const QString& path : pending_.pathsIn(collection)) {
        const QString id = DocumentPath::idOf(path);
        // Another listener may know a document that this query does not hold, which lets a pending
        // Merge bring it into this result.
        const std::optional<DocumentState> base
            = l.documents.contains(id) ? std::optional<DocumentState>(l.documents.value(id).state) : serverState(path);
        const std::optional<DocumentState> state = pending_.apply(path, base);
        // With the outcome unknown, the document stays as the server list has it.
        if (!state)
            continue;
        const bool shownNow = *state && matcher.matches(id, **state) && !l.beyond(id, **state);
        // A document that must not be shown is still passed on, without data, because the server
        // list may contain it.
        overlaid.push_back(StoredDocument{path, shownNow ? *state : DocumentState()});
        if (shownNow)
            shown.insert(id);
        else
            shown.remove(id);
    }
    const std::optional<int> limit = l.query().limitCount();
    // Behind a boundary the view is complete only if enough documents remain to fill the limit.
    // Say the limit is 10 and 13 were read for 3 pending documents: if a fourth write arrives and
    // all 4 drop out, 9 remain, and the next read asks for 14.
    l.ready = !l.boundary || (limit && shown.size() >= *limit);
    // While a read is under way none is scheduled here, because poll refreshes again after it as
    // long as ready is false.
    if (!l.ready) {
        // The read stops short of what the pending writes took out of its window:
        // read again, a little further (fetchLimitOf).
        if (!l.polling)
            schedule(l, std::chrono::milliseconds(0));
        return;
    }
    // The server's documents go in first and the pending ones on top, so the order of these two
    // steps matters.
    l.view.query->reset(server);
    for (const StoredDocument& d : overlaid)
        l.view.query->apply(d, true);
}

void FirestorePollingListeners::deliverSoon()
{
    if (deliveryPosted_)
        return;
    deliveryPosted_ = true;
    QTimer::singleShot(0, this, [this] {
        // Calls made before this runs share one delivery. The flag is cleared before deliver, so a
        // callback that calls deliverSoon gets a further delivery.
        deliveryPosted_ = false;
        deliver();
    });
}

void FirestorePollingListeners::deliver()
{
    // Views still waiting for their first read, or for one that reaches further, are held back so
    // that no partial result is shown.
    deliverViews(*this, listeners_, [](const Listener& l) { return l.started && l.ready; });
}

} // namespace ravelin::platform
