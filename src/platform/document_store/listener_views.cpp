#include "platform/document_store/listener_views.h"

#include "platform/document_store/value_order.h"

#include <algorithm>

namespace ravelin::platform {

void DocumentView::apply(std::optional<QVariantMap> data, bool pending)
{
    data_ = std::move(data);
    pending_ = pending;
    dirty_ = true;
}

std::optional<DocumentSnapshot> DocumentView::takeSnapshot()
{
    if (!dirty_)
        return std::nullopt;
    dirty_ = false;
    const bool changed = !deliveredOnce_ || data_.has_value() != delivered_.has_value()
                         || (data_ && !sameData(*data_, *delivered_));
    deliveredOnce_ = true;
    delivered_ = data_;
    if (!changed)
        return std::nullopt;
    return DocumentSnapshot{path_, DocumentPath::idOf(path_), data_.has_value(), data_.value_or(QVariantMap()),
                            SnapshotMetadata{pending_, false}};
}

bool QueryView::before(const EntryPtr& a, const EntryPtr& b) const
{
    return matcher_.compare(a->id, a->data, b->id, b->data) < 0;
}

std::vector<QueryView::EntryPtr>::iterator QueryView::positionOf(std::vector<EntryPtr>& entries,
                                                                 const EntryPtr& entry) const
{
    return std::lower_bound(entries.begin(), entries.end(), entry,
                            [this](const EntryPtr& a, const EntryPtr& b) { return before(a, b); });
}

void QueryView::insert(EntryPtr entry)
{
    byId_.insert(entry->id, entry);
    sorted_.insert(positionOf(sorted_, entry), std::move(entry));
}

void QueryView::erase(const QString& id)
{
    const EntryPtr old = byId_.take(id);
    if (!old)
        return;
    const auto it = positionOf(sorted_, old);
    if (it != sorted_.end() && *it == old)
        sorted_.erase(it);
}

void QueryView::reset(const std::vector<StoredDocument>& matches)
{
    for (auto it = byId_.cbegin(); it != byId_.cend(); ++it)
        dirty_.insert(it.key());
    sorted_.clear();
    byId_.clear();
    sorted_.reserve(matches.size());
    for (const StoredDocument& d : matches) {
        auto entry = std::make_shared<const Entry>(Entry{DocumentPath::idOf(d.path), d.path, *d.data, false});
        dirty_.insert(entry->id);
        byId_.insert(entry->id, entry);
        sorted_.push_back(std::move(entry));
    }
}

void QueryView::apply(const StoredDocument& document, bool pending)
{
    const QString id = DocumentPath::idOf(document.path);
    const auto found = byId_.constFind(id);
    const bool had = found != byId_.cend();
    if (had && document.data && sameData((*found)->data, *document.data)) {
        // The same data keeps its place; only whether it is pending may change, which
        // alone is never delivered.
        if ((*found)->pending != pending) {
            const auto it = positionOf(sorted_, *found);
            auto entry = std::make_shared<const Entry>(Entry{id, document.path, (*found)->data, pending});
            *it = entry;
            byId_.insert(id, std::move(entry));
        }
        return;
    }
    erase(id);
    const bool matches = document.data && matcher_.matches(id, *document.data);
    if (matches)
        insert(std::make_shared<const Entry>(Entry{id, document.path, *document.data, pending}));
    if (had || matches) {
        dirty_.insert(id);
        pendingCause_ = pendingCause_ || pending;
    }
}

std::vector<QueryView::EntryPtr> QueryView::window() const
{
    const std::optional<int> limit = matcher_.query().limitCount();
    if (!limit || size_t(*limit) >= sorted_.size())
        return sorted_;
    return std::vector<EntryPtr>(sorted_.begin(), sorted_.begin() + *limit);
}

std::optional<QuerySnapshot> QueryView::takeSnapshot()
{
    if (deliveredOnce_ && dirty_.isEmpty())
        return std::nullopt;
    const std::vector<EntryPtr> current = window();
    const bool limited = matcher_.query().limitCount().has_value();

    QuerySnapshot snapshot;
    if (!deliveredOnce_) {
        for (int i = 0; i < int(current.size()); ++i) {
            const EntryPtr& e = current[size_t(i)];
            snapshot.changes.append(DocumentChange{
                DocumentChange::Type::Added,
                DocumentSnapshot{e->path, e->id, true, e->data, SnapshotMetadata{e->pending, false}}, -1, i});
        }
    } else {
        // Only documents changed since the last snapshot, and, with a limit, those
        // moved in or out of its window, can differ from it.
        QSet<QString> candidates = dirty_;
        QHash<QString, EntryPtr> currentById;
        if (limited) {
            for (const EntryPtr& e : delivered_)
                candidates.insert(e->id);
            for (const EntryPtr& e : current) {
                candidates.insert(e->id);
                currentById.insert(e->id, e);
            }
        }
        struct Change {
            DocumentChange::Type type;
            EntryPtr old;
            EntryPtr now;
        };
        std::vector<Change> changes;
        for (const QString& id : std::as_const(candidates)) {
            const EntryPtr old = deliveredById_.value(id);
            const EntryPtr now = limited ? currentById.value(id) : byId_.value(id);
            if (old && !now)
                changes.push_back({DocumentChange::Type::Removed, old, nullptr});
            else if (!old && now)
                changes.push_back({DocumentChange::Type::Added, nullptr, now});
            else if (old && now && old != now && !sameData(old->data, now->data))
                changes.push_back({DocumentChange::Type::Modified, old, now});
        }
        // As the cloud lists them: removals, then additions, then modifications, each
        // in the query's order; the indexes follow the changes applied one by one.
        const auto rank = [](DocumentChange::Type type) {
            switch (type) {
            case DocumentChange::Type::Removed:
                return 0;
            case DocumentChange::Type::Added:
                return 1;
            case DocumentChange::Type::Modified:
                return 2;
            }
            return 3;
        };
        std::sort(changes.begin(), changes.end(), [&](const Change& a, const Change& b) {
            if (a.type != b.type)
                return rank(a.type) < rank(b.type);
            return before(a.now ? a.now : a.old, b.now ? b.now : b.old);
        });
        std::vector<EntryPtr> tracker = delivered_;
        for (const Change& c : changes) {
            int oldIndex = -1;
            int newIndex = -1;
            if (c.old) {
                const auto it = positionOf(tracker, c.old);
                oldIndex = int(it - tracker.begin());
                tracker.erase(it);
            }
            if (c.now) {
                const auto it = tracker.insert(positionOf(tracker, c.now), c.now);
                newIndex = int(it - tracker.begin());
            }
            const EntryPtr& shown = c.now ? c.now : c.old;
            snapshot.changes.append(DocumentChange{
                c.type, DocumentSnapshot{shown->path, shown->id, true, shown->data, SnapshotMetadata{shown->pending, false}},
                oldIndex, newIndex});
        }
    }

    const bool deliver = !deliveredOnce_ || !snapshot.changes.isEmpty();
    if (deliver) {
        bool hasPendingWrites = pendingCause_;
        snapshot.documents.reserve(qsizetype(current.size()));
        for (const EntryPtr& e : current) {
            snapshot.documents.append(DocumentSnapshot{e->path, e->id, true, e->data, SnapshotMetadata{e->pending, false}});
            hasPendingWrites = hasPendingWrites || e->pending;
        }
        snapshot.metadata = SnapshotMetadata{hasPendingWrites, false};
    }
    if (limited || !deliveredOnce_) {
        deliveredById_.clear();
        for (const EntryPtr& e : current)
            deliveredById_.insert(e->id, e);
    } else {
        for (const DocumentChange& c : std::as_const(snapshot.changes)) {
            if (c.type == DocumentChange::Type::Removed)
                deliveredById_.remove(c.document.id);
            else
                deliveredById_.insert(c.document.id, byId_.value(c.document.id));
        }
    }
    deliveredOnce_ = true;
    delivered_ = current;
    dirty_.clear();
    pendingCause_ = false;
    if (!deliver)
        return std::nullopt;
    return snapshot;
}

ListenerView ListenerView::ofDocument(
    QString path, DocumentStore::DocumentCallback onSnapshot, DocumentStore::ErrorCallback onError)
{
    ListenerView view;
    view.document.emplace(std::move(path));
    view.onDocument = std::move(onSnapshot);
    view.onError = std::move(onError);
    return view;
}

ListenerView ListenerView::ofQuery(
    const Query& query, DocumentStore::QueryCallback onSnapshot, DocumentStore::ErrorCallback onError)
{
    ListenerView view;
    view.query.emplace(query);
    view.onQuery = std::move(onSnapshot);
    view.onError = std::move(onError);
    return view;
}

bool ListenerView::covers(const QString& path) const
{
    return document ? document->path() == path : DocumentPath::parentOf(path) == query->query().collection();
}

void ListenerView::apply(const QString& path, const std::optional<QVariantMap>& data, bool pending)
{
    if (document)
        document->apply(data, pending);
    else
        query->apply(StoredDocument{path, data}, pending);
}

void ListenerView::deliver()
{
    if (document) {
        if (std::optional<DocumentSnapshot> snapshot = document->takeSnapshot()) {
            const DocumentStore::DocumentCallback onSnapshot = onDocument;
            onSnapshot(*snapshot);
        }
    } else if (std::optional<QuerySnapshot> snapshot = query->takeSnapshot()) {
        const DocumentStore::QueryCallback onSnapshot = onQuery;
        onSnapshot(*snapshot);
    }
}

} // namespace ravelin::platform
