#pragma once

#include "platform/document_store/document_store.h"
#include "platform/document_store/local_store_engine.h"
#include "platform/document_store/query_matcher.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace ravelin::platform {

// What one document listener shows: the document as last read or changed, and the
// snapshot last delivered, so that only a change of data gives a new snapshot.
class DocumentView {
public:
    explicit DocumentView(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // The document's new state; `pending` says it comes from this instance's own
    // write, not yet committed.
    void apply(std::optional<QVariantMap> data, bool pending);
    // The snapshot to deliver, when this is the first or the data changed since the
    // last one delivered.
    std::optional<DocumentSnapshot> takeSnapshot();

private:
    QString path_;
    std::optional<QVariantMap> data_;
    bool pending_ = false;
    bool dirty_ = true;
    bool deliveredOnce_ = false;
    std::optional<QVariantMap> delivered_;
};

// What one query listener shows: every matching document of its collection in the
// query's order (the limit is applied when a snapshot is taken, so that a document
// leaving the window lets the next one in), kept up to date document by document.
// Changes are gathered and put in order when a snapshot is taken, and each document
// is one shared snapshot from the change that made it until the next. The documents
// shown are kept as one list, handed out shared and edited where the changes fall, so
// a snapshot costs the documents that changed, not every document held (unless the
// receiver still holds the last list, which the edit then copies).
class QueryView {
public:
    explicit QueryView(const Query& query) : matcher_(query) {}

    const Query& query() const { return matcher_.query(); }
    const QueryMatcher& matcher() const { return matcher_; }
    // Replaces the whole result with a fresh read: every match, in order.
    void reset(const std::vector<StoredDocument>& matches);
    // Takes the first result from a view of a query this one is within (see
    // QueryMatcher::within) instead of a read: those of its documents that match, each
    // as it stands there, pending or not.
    void seedFrom(const QueryView& wider);
    // How many documents match now.
    qsizetype matchCount() const { return byId_.size(); }
    // The new state of one document of the collection.
    void apply(const StoredDocument& document, bool pending);
    // The snapshot to deliver, when this is the first or the data changed since the
    // last one delivered; its changes are counted against that one.
    std::optional<QuerySnapshot> takeSnapshot();

private:
    // A document as the view holds it, with its order keys (QueryMatcher::orderKeys)
    // taken out once, so that placing it walks no document.
    struct Entry : DocumentSnapshot {
        QVariantList keys;
    };
    using EntryPtr = std::shared_ptr<const Entry>;
    struct Change;
    struct Settled;

    EntryPtr entryOf(DocumentSnapshot document) const;
    bool before(const EntryPtr& a, const EntryPtr& b) const;
    size_t windowSize() const;
    size_t positionOf(const std::vector<EntryPtr>& entries, const EntryPtr& entry) const;
    std::vector<Change> changesSinceDelivery();
    Settled settle();
    void refreshShown(const Settled& settled);
    void countIndexes(std::vector<Change>& changes) const;

    QueryMatcher matcher_;
    // Every match in the query's order as of the last snapshot taken; an entry whose
    // pending state alone changed since is replaced where it stands.
    std::vector<EntryPtr> sorted_;
    // Where sorted_ is merged anew, kept empty between snapshots with its room, so
    // that a merge writes to memory already mapped.
    std::vector<EntryPtr> spare_;
    // Every match now.
    QHash<QString, EntryPtr> byId_;
    // The documents whose data changed since the last snapshot taken, each with its
    // entry in sorted_ (null when it has none). Every other match is in sorted_ as it
    // is in byId_.
    QHash<QString, EntryPtr> changed_;
    // The documents of the window as of the last snapshot taken, in order, but for
    // those restamped since.
    QList<DocumentSnapshot> shown_;
    // The documents whose pending state alone changed while their entry stood in
    // sorted_.
    QSet<QString> restamped_;
    bool pendingCause_ = false;
    bool deliveredOnce_ = false;
};

// One listener of a store: the view of its document or query and the callbacks that
// view's snapshots and the listener's error go to.
struct ListenerView {
    std::optional<DocumentView> document;
    std::optional<QueryView> query;
    DocumentStore::DocumentCallback onDocument;
    DocumentStore::QueryCallback onQuery;
    DocumentStore::ErrorCallback onError;

    static ListenerView ofDocument(
        QString path, DocumentStore::DocumentCallback onSnapshot, DocumentStore::ErrorCallback onError);
    static ListenerView ofQuery(
        const Query& query, DocumentStore::QueryCallback onSnapshot, DocumentStore::ErrorCallback onError);

    // Whether a change of the document at `path` can change what this listener shows.
    bool covers(const QString& path) const;
    // The document's new state, given to whichever view this listener has.
    void apply(const QString& path, const std::optional<QVariantMap>& data, bool pending);
    // Hands the view's snapshot to its callback when it has one to deliver. The
    // callback is copied first: it may end this listener while it runs.
    void deliver();
};

// Delivers what each listener's view has to deliver, in id order. `listeners` maps ids
// to (pointers to) listeners with a ListenerView `view`; `due(listener)` says whether
// its view may be shown yet. A callback may remove listeners, or destroy `owner`, which
// holds the map: each id is looked up again, and delivery stops once `owner` is gone.
template <typename Listeners, typename Due>
void deliverViews(QObject& owner, const Listeners& listeners, Due due)
{
    const QPointer<QObject> alive(&owner);
    std::vector<quint64> ids;
    ids.reserve(listeners.size());
    for (const auto& [id, listener] : listeners)
        ids.push_back(id);
    for (const quint64 id : ids) {
        if (!alive)
            return;
        const auto it = listeners.find(id);
        if (it != listeners.end() && due(*it->second))
            it->second->view.deliver();
    }
}

} // namespace ravelin::platform
