#pragma once

#include "platform/document_store/document_store.h"
#include "platform/document_store/query_matcher.h"
#include "platform/error.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

// Reads and live lists of stored records for the repositories. Each holds the store it
// reads, so a repository may go while its read is under way. A document that cannot
// be read (its record's fromMap throws) fails the whole read, or turns that one
// snapshot of a live list into an error; the readable forms leave it out instead.
namespace ravelin::repository {

// A document left out of a readable list: its id, why it cannot be read and what it
// holds. `changed`: it is new or changed since the listener's previous list (always
// set in a one-off read), so each problem can be reported once.
struct UnreadableDocument {
    QString id;
    QString message;
    QVariantMap data;
    bool changed = true;
};

template <typename T>
struct ReadableList {
    QList<T> records;
    QList<UnreadableDocument> unreadable;
};

// Every record that can be read, each decoded by `decode`; a document that cannot is
// left out, so that one bad document does not hide the others.
template <typename T, typename Decode>
ReadableList<T> decodeReadableWith(const platform::QuerySnapshot& snapshot, Decode&& decode)
{
    // The ids of the changed documents, gathered only once a document cannot be read.
    std::optional<QSet<QString>> changed;
    const auto isChanged = [&](const QString& id) {
        if (!changed) {
            changed.emplace();
            for (const auto& change : snapshot.changes)
                changed->insert(change.document.id);
        }
        return changed->contains(id);
    };
    ReadableList<T> list;
    list.records.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents) {
        try {
            list.records.append(decode(document));
        } catch (const std::exception& e) {
            list.unreadable.append({document.id, errorMessage(e), document.data, isChanged(document.id)});
        }
    }
    return list;
}

template <typename T>
ReadableList<T> decodeReadable(const platform::QuerySnapshot& snapshot)
{
    return decodeReadableWith<T>(snapshot, [](const platform::DocumentSnapshot& document) { return T::fromMap(document.data); });
}

// Where each record of a readable list stands in its query's order, and the point of the
// store's history the list is as of, so that the list can take in only what changed since
// (readChangesSince, placeChanges, applyChanges).
struct ReadPlaces {
    platform::Query query;
    // Empty: the store cannot say what changed since.
    QString readTime;
    // Per record, in the list's order: its document's id, and its order keys
    // (QueryMatcher::orderKeys), the matcher's orderCount() of them each, one after another.
    QStringList ids;
    std::vector<QVariant> keys;
};

template <typename T>
struct PlacedList {
    ReadableList<T> list;
    ReadPlaces places;
};

namespace detail {
template <typename T>
T placedRecord(const platform::DocumentSnapshot& document, const platform::QueryMatcher& matcher, ReadPlaces& places)
{
    T record = T::fromMap(document.data);
    places.ids.append(document.id);
    for (QVariant& key : matcher.orderKeys(document.data))
        places.keys.push_back(std::move(key));
    return record;
}
} // namespace detail

// A one-off read of the query, with its places.
template <typename T>
QCoro::Task<PlacedList<T>> readPlaced(std::shared_ptr<platform::DocumentStore> store, platform::Query query)
{
    const platform::QuerySnapshot snapshot = co_await store->get(query);
    const platform::QueryMatcher matcher(query);
    PlacedList<T> placed;
    placed.places.query = std::move(query);
    placed.places.readTime = snapshot.readTime;
    placed.places.ids.reserve(snapshot.documents.size());
    placed.places.keys.reserve(size_t(snapshot.documents.size() * matcher.orderCount()));
    placed.list = decodeReadableWith<T>(snapshot, [&](const platform::DocumentSnapshot& document) {
        return detail::placedRecord<T>(document, matcher, placed.places);
    });
    co_return placed;
}

// The documents of a placed list's query that changed since it was read, decoded
// (readChangesSince), then placed against it (placeChanges).
template <typename T>
struct ListChanges {
    // The changed documents the query gives now that can be read, in its order, with their
    // places (the point of this read among them); those that cannot be read as unreadable.
    PlacedList<T> fresh;
    // The ids of every document changed, left out or asked for.
    QSet<QString> touched;
    // How many documents the query gives now, when the store may not have named every one
    // removed since.
    std::optional<qsizetype> size;
    // Set by placeChanges: per held record whether it goes, and per fresh record how many
    // held records come before it.
    std::vector<bool> gone;
    std::vector<qsizetype> after;
};

// What changed in the query's documents since the placed read of `readTime`, and the
// documents of `asked` whatever their change; none when the store cannot say.
template <typename T>
QCoro::Task<std::optional<ListChanges<T>>> readChangesSince(
    std::shared_ptr<platform::DocumentStore> store, platform::Query query, QString readTime, QStringList asked)
{
    if (readTime.isEmpty())
        co_return std::nullopt;
    const std::optional<platform::QueryChanges> changes = co_await store->changesSince(query, readTime, asked);
    if (!changes)
        co_return std::nullopt;
    const platform::QueryMatcher matcher(query);
    ListChanges<T> read;
    read.size = changes->size;
    read.fresh.places.query = std::move(query);
    read.fresh.places.readTime = changes->readTime;
    read.touched = QSet<QString>(changes->leftOut.cbegin(), changes->leftOut.cend());
    for (const platform::DocumentSnapshot& document : changes->documents) {
        read.touched.insert(document.id);
        try {
            read.fresh.list.records.append(detail::placedRecord<T>(document, matcher, read.fresh.places));
        } catch (const std::exception& e) {
            read.fresh.list.unreadable.append({document.id, errorMessage(e), document.data, true});
        }
    }
    co_return read;
}

// Places the changes against the held list (its places and the documents it left out as
// unreadable): false, placing nothing, when they show that a document held went, which a
// whole read alone can tell.
template <typename T>
bool placeChanges(const ReadPlaces& held, const QList<UnreadableDocument>& heldUnreadable, ListChanges<T>& changes)
{
    const platform::QueryMatcher matcher(held.query);
    const qsizetype per = matcher.orderCount();
    const qsizetype count = held.ids.size();
    if (qsizetype(held.keys.size()) != count * per)
        return false;
    std::vector<bool> gone(size_t(count), false);
    qsizetype kept = count;
    if (!changes.touched.isEmpty()) {
        for (qsizetype i = 0; i < count; ++i) {
            if (changes.touched.contains(held.ids.at(i))) {
                gone[size_t(i)] = true;
                --kept;
            }
        }
    }
    for (const UnreadableDocument& unreadable : heldUnreadable) {
        if (!changes.touched.contains(unreadable.id))
            ++kept;
    }
    const PlacedList<T>& fresh = changes.fresh;
    if (changes.size && kept + fresh.list.records.size() + fresh.list.unreadable.size() != *changes.size)
        return false;
    // Each fresh record after the held ones before it, found from the last one's place:
    // galloping on, then halving back.
    std::vector<qsizetype> after;
    after.reserve(size_t(fresh.list.records.size()));
    const auto before = [&](qsizetype heldAt, qsizetype freshAt) {
        return matcher.compareKeys(held.ids.at(heldAt), held.keys.data() + heldAt * per, fresh.places.ids.at(freshAt),
                   fresh.places.keys.data() + freshAt * per)
            < 0;
    };
    qsizetype from = 0;
    for (qsizetype j = 0; j < fresh.list.records.size(); ++j) {
        qsizetype step = 1;
        qsizetype low = from;
        qsizetype high = from;
        while (high < count && before(high, j)) {
            low = high + 1;
            high = std::min(count, high + step);
            step *= 2;
        }
        while (low < high) {
            const qsizetype middle = low + (high - low) / 2;
            if (before(middle, j))
                low = middle + 1;
            else
                high = middle;
        }
        after.push_back(low);
        from = low;
    }
    changes.gone = std::move(gone);
    changes.after = std::move(after);
    return true;
}

// Takes the placed changes into the held list where it lies: its records (moved, not
// copied, unless the list is shared), its places and its unreadable documents. The held
// records before the first change stay where they are, so lines added after the last
// one held (a new statement's, mostly) are only appended.
template <typename T>
void applyChanges(QList<T>& records, ReadPlaces& places, QList<UnreadableDocument>& unreadable, ListChanges<T> changes)
{
    const qsizetype per = platform::QueryMatcher(places.query).orderCount();
    PlacedList<T>& fresh = changes.fresh;
    const qsizetype count = records.size();
    const qsizetype freshCount = fresh.list.records.size();
    // The places of the fresh records only grow.
    const qsizetype firstFresh = freshCount > 0 ? changes.after.front() : count;
    const qsizetype kept
        = std::find(changes.gone.cbegin(), changes.gone.cbegin() + std::ptrdiff_t(firstFresh), true) - changes.gone.cbegin();
    QList<T> mergedRecords;
    QStringList mergedIds;
    std::vector<QVariant> mergedKeys;
    mergedRecords.reserve(count - kept + freshCount);
    mergedIds.reserve(count - kept + freshCount);
    mergedKeys.reserve(size_t((count - kept + freshCount) * per));
    const auto take = [&](QList<T>& fromRecords, ReadPlaces& fromPlaces, qsizetype at) {
        mergedRecords.append(std::move(fromRecords[at]));
        mergedIds.append(std::move(fromPlaces.ids[at]));
        const auto first = fromPlaces.keys.begin() + std::ptrdiff_t(at * per);
        mergedKeys.insert(
            mergedKeys.end(), std::make_move_iterator(first), std::make_move_iterator(first + std::ptrdiff_t(per)));
    };
    qsizetype j = 0;
    for (qsizetype i = kept; i <= count; ++i) {
        while (j < freshCount && changes.after[size_t(j)] == i)
            take(fresh.list.records, fresh.places, j++);
        if (i < count && !changes.gone[size_t(i)])
            take(records, places, i);
    }
    records.erase(records.begin() + kept, records.end());
    records.append(std::move(mergedRecords));
    places.ids.erase(places.ids.begin() + kept, places.ids.end());
    places.ids.append(std::move(mergedIds));
    places.keys.erase(places.keys.begin() + std::ptrdiff_t(kept * per), places.keys.end());
    places.keys.insert(places.keys.end(), std::make_move_iterator(mergedKeys.begin()), std::make_move_iterator(mergedKeys.end()));
    places.readTime = fresh.places.readTime;
    unreadable.removeIf([&](const UnreadableDocument& held) { return changes.touched.contains(held.id); });
    for (UnreadableDocument& held : unreadable)
        held.changed = false;
    unreadable.append(std::move(fresh.list.unreadable));
}

// The records a live list decoded from its earlier snapshots, by document path, each with
// the data it was decoded from. A store hands a document that did not change from one
// snapshot to the next with its data still shared, so such a document is not decoded
// again; any other is, whatever its data holds.
template <typename T>
class DecodedRecords {
public:
    // The document's record, from the last snapshot's when its data is the same shared
    // data; decoding throws as fromMap does, leaving the document out of the held ones.
    const T& decode(const platform::DocumentSnapshot& document)
    {
        std::unique_ptr<Held> held = takeHeld(document.path);
        if (!held || !held->data.isSharedWith(document.data))
            held = std::make_unique<Held>(Held{document.path, document.data, T::fromMap(document.data)});
        decoded_.push_back(std::move(held));
        return decoded_.back()->record;
    }
    // Ends a snapshot: the documents it did not decode are forgotten.
    void endSnapshot()
    {
        held_ = std::move(decoded_);
        decoded_.clear();
        heldAt_.clear();
        heldIndexed_ = false;
    }

private:
    struct Held {
        QString path;
        QVariantMap data;
        T record;
    };

    // The last snapshot's record of the path. A snapshot mostly lists its documents as
    // the last one did, so the one at the same place is tried before the paths are hashed.
    std::unique_ptr<Held> takeHeld(const QString& path)
    {
        const size_t at = decoded_.size();
        if (at < held_.size() && held_[at] && held_[at]->path == path)
            return std::move(held_[at]);
        if (!heldIndexed_) {
            heldAt_.reserve(qsizetype(held_.size()));
            for (size_t i = 0; i < held_.size(); ++i) {
                if (held_[i])
                    heldAt_.insert(held_[i]->path, i);
            }
            heldIndexed_ = true;
        }
        const auto found = heldAt_.constFind(path);
        return found == heldAt_.cend() ? nullptr : std::move(held_[*found]);
    }

    std::vector<std::unique_ptr<Held>> held_; // the last snapshot's, in its order
    std::vector<std::unique_ptr<Held>> decoded_; // this snapshot's so far
    QHash<QString, size_t> heldAt_;
    bool heldIndexed_ = false;
};

template <typename T>
QList<T> decodeAll(const platform::QuerySnapshot& snapshot)
{
    QList<T> records;
    records.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents)
        records.append(T::fromMap(document.data));
    return records;
}

template <typename T>
QCoro::Task<QList<T>> readAll(std::shared_ptr<platform::DocumentStore> store, platform::Query query)
{
    const platform::QuerySnapshot snapshot = co_await store->get(std::move(query));
    co_return decodeAll<T>(snapshot);
}

template <typename T>
QCoro::Task<ReadableList<T>> readReadable(std::shared_ptr<platform::DocumentStore> store, platform::Query query)
{
    const platform::QuerySnapshot snapshot = co_await store->get(std::move(query));
    co_return decodeReadable<T>(snapshot);
}

// The record of one document; none when it does not exist or holds no data.
template <typename T>
QCoro::Task<std::optional<T>> readOne(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    if (!snapshot.exists || snapshot.data.isEmpty())
        co_return std::nullopt;
    co_return T::fromMap(snapshot.data);
}

template <typename T>
platform::ListenerRegistration listenAll(platform::DocumentStore& store, platform::Query query,
    std::function<void(QList<T>)> onRecords, platform::DocumentStore::ErrorCallback onError)
{
    return store.listen(
        std::move(query),
        [onRecords = std::move(onRecords), onError, decoded = std::make_shared<DecodedRecords<T>>()](
            const platform::QuerySnapshot& snapshot) {
            std::optional<QList<T>> records(std::in_place);
            QString failure;
            try {
                records->reserve(snapshot.documents.size());
                for (const auto& document : snapshot.documents)
                    records->append(decoded->decode(document));
            } catch (const std::exception& e) {
                records.reset();
                failure = errorMessage(e);
            }
            decoded->endSnapshot();
            if (records)
                onRecords(std::move(*records));
            else
                onError(failure);
        },
        onError);
}

template <typename T>
platform::ListenerRegistration listenReadable(platform::DocumentStore& store, platform::Query query,
    std::function<void(ReadableList<T>)> onList, platform::DocumentStore::ErrorCallback onError)
{
    return store.listen(
        std::move(query),
        [onList = std::move(onList), decoded = std::make_shared<DecodedRecords<T>>()](const platform::QuerySnapshot& snapshot) {
            ReadableList<T> list = decodeReadableWith<T>(
                snapshot, [&](const platform::DocumentSnapshot& document) -> const T& { return decoded->decode(document); });
            decoded->endSnapshot();
            onList(std::move(list));
        },
        std::move(onError));
}

} // namespace ravelin::repository
