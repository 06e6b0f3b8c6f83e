#include "platform/document_store/listener_views.h"

#include "platform/document_store/value_order.h"

#include <algorithm>
#include <tuple>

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

struct QueryView::Change {
    DocumentChange::Type type;
    EntryPtr old;
    EntryPtr now;
    // Where old stands among the documents last shown, and how many of those come
    // before now.
    size_t oldPosition = 0;
    size_t nowPosition = 0;
    int oldIndex = -1;
    int newIndex = -1;
};

// Where settling took the changed documents from and put them: positions in sorted_
// before and after, each in ascending order.
struct QueryView::Settled {
    std::vector<size_t> dropped;
    std::vector<size_t> placed;
};

namespace {

DocumentSnapshot snapshotOf(const QString& path, QString id, const QVariantMap& data, bool pending)
{
    return DocumentSnapshot{path, std::move(id), true, data, SnapshotMetadata{pending, false}};
}

// How many slots of a row come before a given one, counted with the weights they
// were given (a Fenwick tree; every slot starts at nought).
class SlotCount {
public:
    explicit SlotCount(size_t size) : tree_(size + 1, 0) {}
    void add(size_t slot, int delta)
    {
        for (size_t i = slot + 1; i < tree_.size(); i += lowestBit(i))
            tree_[i] += delta;
    }
    int before(size_t slot) const
    {
        int n = 0;
        for (size_t i = slot; i > 0; i -= lowestBit(i))
            n += tree_[i];
        return n;
    }

private:
    static size_t lowestBit(size_t i) { return i & (~i + 1); }

    std::vector<int> tree_;
};

int rank(DocumentChange::Type type)
{
    switch (type) {
    case DocumentChange::Type::Removed:
        return 0;
    case DocumentChange::Type::Added:
        return 1;
    case DocumentChange::Type::Modified:
        return 2;
    }
    return 3;
}

} // namespace

QueryView::EntryPtr QueryView::entryOf(DocumentSnapshot document) const
{
    auto entry = std::make_shared<Entry>();
    static_cast<DocumentSnapshot&>(*entry) = std::move(document);
    entry->keys = matcher_.orderKeys(entry->data);
    return entry;
}

bool QueryView::before(const EntryPtr& a, const EntryPtr& b) const
{
    return matcher_.compareKeys(a->id, a->keys, b->id, b->keys) < 0;
}

size_t QueryView::windowSize() const
{
    const std::optional<int> limit = matcher_.query().limitCount();
    return limit ? std::min(sorted_.size(), size_t(std::max(*limit, 0))) : sorted_.size();
}

// How many entries come before this one: the position of the entry itself, or of the
// one in its place (the same document in the same order).
size_t QueryView::positionOf(const std::vector<EntryPtr>& entries, const EntryPtr& entry) const
{
    return size_t(std::lower_bound(entries.begin(), entries.end(), entry,
                                   [this](const EntryPtr& a, const EntryPtr& b) { return before(a, b); })
                  - entries.begin());
}

void QueryView::reset(const std::vector<StoredDocument>& matches)
{
    if (!deliveredOnce_) {
        sorted_.clear();
        byId_.clear();
        changed_.clear();
        restamped_.clear();
        sorted_.reserve(matches.size());
        for (const StoredDocument& d : matches) {
            EntryPtr entry = entryOf(snapshotOf(d.path, DocumentPath::idOf(d.path), *d.data, false));
            byId_.insert(entry->id, entry);
            sorted_.push_back(std::move(entry));
        }
        return;
    }
    // Against what was shown, the fresh read changes each document that differs.
    QSet<QString> kept;
    kept.reserve(qsizetype(matches.size()));
    for (const StoredDocument& d : matches)
        kept.insert(DocumentPath::idOf(d.path));
    std::vector<QString> gone;
    for (auto it = byId_.cbegin(); it != byId_.cend(); ++it) {
        if (!kept.contains(it.key()))
            gone.push_back((*it)->path);
    }
    for (const QString& path : gone)
        apply(StoredDocument{path, std::nullopt}, false);
    for (const StoredDocument& d : matches)
        apply(d, false);
}

void QueryView::seedFrom(const QueryView& wider)
{
    sorted_.clear();
    byId_.clear();
    changed_.clear();
    restamped_.clear();
    for (const EntryPtr& entry : wider.byId_) {
        if (matcher_.matches(entry->id, entry->data))
            sorted_.push_back(entryOf(*entry));
    }
    std::sort(sorted_.begin(), sorted_.end(), [this](const EntryPtr& a, const EntryPtr& b) { return before(a, b); });
    for (const EntryPtr& entry : sorted_)
        byId_.insert(entry->id, entry);
}

void QueryView::apply(const StoredDocument& document, bool pending)
{
    const QString id = DocumentPath::idOf(document.path);
    const auto found = byId_.constFind(id);
    const bool had = found != byId_.cend();
    if (had && document.data && sameData((*found)->data, *document.data)) {
        // The same data keeps its place; only whether it is pending may change, which
        // alone is never delivered.
        if ((*found)->metadata.hasPendingWrites != pending) {
            EntryPtr entry = entryOf(snapshotOf(document.path, id, (*found)->data, pending));
            if (!changed_.contains(id)) {
                sorted_[positionOf(sorted_, *found)] = entry;
                restamped_.insert(id);
            }
            byId_.insert(id, std::move(entry));
        }
        return;
    }
    const bool matches = document.data && matcher_.matches(id, *document.data);
    if (!had && !matches)
        return;
    if (!changed_.contains(id))
        changed_.insert(id, had ? *found : EntryPtr());
    if (matches)
        byId_.insert(id, entryOf(snapshotOf(document.path, id, *document.data, pending)));
    else
        byId_.remove(id);
    pendingCause_ = pendingCause_ || pending;
}

// Puts the changed documents in their places in sorted_, in one pass.
QueryView::Settled QueryView::settle()
{
    Settled settled;
    if (changed_.isEmpty())
        return settled;
    // Each new entry goes before the entry at its position, found in sorted_ as it
    // stands: the entries it drops keep the others' order.
    std::vector<size_t>& dropped = settled.dropped;
    std::vector<std::pair<size_t, EntryPtr>> added;
    for (auto it = changed_.cbegin(); it != changed_.cend(); ++it) {
        if (*it)
            dropped.push_back(positionOf(sorted_, *it));
        if (EntryPtr now = byId_.value(it.key())) {
            const size_t position = positionOf(sorted_, now);
            added.emplace_back(position, std::move(now));
        }
    }
    std::sort(dropped.begin(), dropped.end());
    std::sort(added.begin(), added.end(), [this](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : before(a.second, b.second);
    });
    // A new entry lands after the entries kept before its position and the new
    // entries before it.
    settled.placed.reserve(added.size());
    for (size_t j = 0; j < added.size(); ++j) {
        const size_t position = added[j].first;
        const auto droppedBefore = std::lower_bound(dropped.cbegin(), dropped.cend(), position) - dropped.cbegin();
        settled.placed.push_back(position - size_t(droppedBefore) + j);
    }
    changed_.clear();
    if (settled.placed == dropped) {
        // Nothing moved: each new entry takes the place of an old one.
        for (size_t j = 0; j < added.size(); ++j)
            sorted_[settled.placed[j]] = std::move(added[j].second);
        return settled;
    }
    std::vector<EntryPtr>& merged = spare_;
    merged.reserve(sorted_.size() - dropped.size() + added.size());
    auto drop = dropped.cbegin();
    auto add = added.begin();
    for (size_t i = 0; i <= sorted_.size(); ++i) {
        for (; add != added.end() && add->first == i; ++add)
            merged.push_back(std::move(add->second));
        if (i == sorted_.size())
            break;
        if (drop != dropped.cend() && *drop == i)
            ++drop;
        else
            merged.push_back(std::move(sorted_[i]));
    }
    std::swap(sorted_, merged);
    merged.clear();
    return settled;
}

// Brings shown_ to the window of sorted_ just settled. The documents that did not
// change are one sequence in the same order before and after, so those still shown
// are taken over in turn and only the others are copied from their entries. When
// nothing moved, the changed documents are replaced where they stand.
void QueryView::refreshShown(const Settled& settled)
{
    const size_t window = windowSize();
    const size_t held = size_t(shown_.size());
    const auto inWindow = [](const std::vector<size_t>& positions, size_t size) {
        return std::vector<size_t>(positions.begin(), std::lower_bound(positions.begin(), positions.end(), size));
    };
    const std::vector<size_t> placed = inWindow(settled.placed, window);
    if (window == held && placed == inWindow(settled.dropped, held)) {
        for (const size_t p : placed)
            shown_[qsizetype(p)] = *sorted_[p];
    } else {
        // Taken over by moving when this view holds the list alone.
        const bool alone = shown_.isDetached();
        QList<DocumentSnapshot> next;
        next.reserve(qsizetype(window));
        auto place = placed.cbegin();
        auto drop = settled.dropped.cbegin();
        size_t from = 0;
        for (size_t p = 0; p < window; ++p) {
            if (place != placed.cend() && *place == p) {
                next.append(*sorted_[p]);
                ++place;
                continue;
            }
            for (; drop != settled.dropped.cend() && *drop == from; ++drop)
                ++from;
            if (from < held)
                next.append(alone ? std::move(shown_[qsizetype(from)]) : shown_.at(qsizetype(from)));
            else
                next.append(*sorted_[p]);
            ++from;
        }
        shown_ = std::move(next);
    }
    for (const QString& id : std::as_const(restamped_)) {
        if (const EntryPtr entry = byId_.value(id)) {
            const size_t p = positionOf(sorted_, entry);
            if (p < window)
                shown_[qsizetype(p)] = *entry;
        }
    }
    restamped_.clear();
}

// Orders the changes as the cloud lists them (removals, then additions, then
// modifications, each in the query's order) and gives each its indexes: those of the
// changes applied one by one to the documents last shown. Every document shown and
// every new entry has a slot in their merged order, a new entry just before the shown
// one at its position; an index is the number of slots present before the change's
// own. The shown documents before a slot are its position; the slots of the changes
// themselves are counted apart, so the cost is that of the changes alone.
void QueryView::countIndexes(std::vector<Change>& changes) const
{
    // Positions follow the query's order, so they decide before the documents do.
    const auto orderedBy = [this](size_t positionA, const EntryPtr& a, size_t positionB, const EntryPtr& b) {
        return positionA != positionB ? positionA < positionB : before(a, b);
    };
    std::sort(changes.begin(), changes.end(), [&](const Change& a, const Change& b) {
        if (a.type != b.type)
            return rank(a.type) < rank(b.type);
        return a.now ? orderedBy(a.nowPosition, a.now, b.nowPosition, b.now)
                     : orderedBy(a.oldPosition, a.old, b.oldPosition, b.old);
    });
    std::vector<size_t> withNow;
    for (size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].now)
            withNow.push_back(i);
    }
    std::sort(withNow.begin(), withNow.end(), [&](size_t a, size_t b) {
        return orderedBy(changes[a].nowPosition, changes[a].now, changes[b].nowPosition, changes[b].now);
    });
    // A slot's place in the merged order: its position, then new entries before the
    // shown one, the new ones in the query's order.
    using Slot = std::tuple<size_t, int, size_t>;
    std::vector<Slot> nowSlots(changes.size());
    std::vector<Slot> order;
    order.reserve(changes.size() * 2);
    for (size_t i = 0; i < withNow.size(); ++i) {
        nowSlots[withNow[i]] = {changes[withNow[i]].nowPosition, 0, i};
        order.push_back(nowSlots[withNow[i]]);
    }
    for (const Change& c : changes) {
        if (c.old)
            order.emplace_back(c.oldPosition, 1, 0);
    }
    std::sort(order.begin(), order.end());
    const auto slotOf = [&](const Slot& slot) {
        return size_t(std::lower_bound(order.begin(), order.end(), slot) - order.begin());
    };
    SlotCount count(order.size());
    for (size_t i = 0; i < changes.size(); ++i) {
        Change& c = changes[i];
        if (c.old) {
            const size_t slot = slotOf({c.oldPosition, 1, 0});
            c.oldIndex = int(c.oldPosition) + count.before(slot);
            count.add(slot, -1);
        }
        if (c.now) {
            const size_t slot = slotOf(nowSlots[i]);
            count.add(slot, 1);
            c.newIndex = int(c.nowPosition) + count.before(slot);
        }
    }
}

std::vector<QueryView::Change> QueryView::changesSinceDelivery()
{
    std::vector<Change> changes;
    const auto classify = [&](const EntryPtr& old, const EntryPtr& now) {
        if (old && !now)
            changes.push_back({DocumentChange::Type::Removed, old, nullptr});
        else if (!old && now)
            changes.push_back({DocumentChange::Type::Added, nullptr, now});
        else if (old && now && old != now && !sameData(old->data, now->data))
            changes.push_back({DocumentChange::Type::Modified, old, now});
    };
    const auto place = [&](const std::vector<EntryPtr>& shown) {
        for (Change& c : changes) {
            if (c.old)
                c.oldPosition = positionOf(shown, c.old);
            if (c.now)
                c.nowPosition = positionOf(shown, c.now);
        }
        countIndexes(changes);
    };
    const std::optional<int> limit = matcher_.query().limitCount();
    if (!limit) {
        // sorted_ is what was shown until it settles.
        for (auto it = changed_.cbegin(); it != changed_.cend(); ++it)
            classify(*it, byId_.value(it.key()));
        place(sorted_);
        refreshShown(settle());
        return changes;
    }
    // With a limit, documents also move in and out of the window.
    const auto window = [&] { return sorted_.begin() + qsizetype(windowSize()); };
    const std::vector<EntryPtr> shown(sorted_.begin(), window());
    refreshShown(settle());
    QHash<QString, EntryPtr> shownById;
    for (const EntryPtr& e : shown)
        shownById.insert(e->id, e);
    QHash<QString, EntryPtr> currentById;
    for (auto it = sorted_.begin(); it != window(); ++it)
        currentById.insert((*it)->id, *it);
    for (auto it = shownById.cbegin(); it != shownById.cend(); ++it)
        classify(*it, currentById.value(it.key()));
    for (auto it = currentById.cbegin(); it != currentById.cend(); ++it) {
        if (!shownById.contains(it.key()))
            classify(nullptr, *it);
    }
    place(shown);
    return changes;
}

std::optional<QuerySnapshot> QueryView::takeSnapshot()
{
    if (deliveredOnce_ && changed_.isEmpty())
        return std::nullopt;
    QuerySnapshot snapshot;
    if (!deliveredOnce_) {
        settle();
        restamped_.clear();
        const size_t shown = windowSize();
        shown_.clear();
        shown_.reserve(qsizetype(shown));
        snapshot.changes.reserve(qsizetype(shown));
        for (size_t i = 0; i < shown; ++i) {
            shown_.append(*sorted_[i]);
            snapshot.changes.append(DocumentChange{DocumentChange::Type::Added, shown_.constLast(), -1, int(i)});
        }
    } else {
        const std::vector<Change> changes = changesSinceDelivery();
        snapshot.changes.reserve(qsizetype(changes.size()));
        for (const Change& c : changes)
            snapshot.changes.append(DocumentChange{c.type, c.now ? *c.now : *c.old, c.oldIndex, c.newIndex});
    }
    const bool deliver = !deliveredOnce_ || !snapshot.changes.isEmpty();
    deliveredOnce_ = true;
    const bool pendingCause = std::exchange(pendingCause_, false);
    if (!deliver)
        return std::nullopt;
    snapshot.documents = shown_;
    const bool hasPendingWrites = pendingCause || std::any_of(shown_.cbegin(), shown_.cend(), [](const auto& d) {
                                      return d.metadata.hasPendingWrites;
                                  });
    snapshot.metadata = SnapshotMetadata{hasPendingWrites, false};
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
