#pragma once

#include "platform/document_store/document_store.h"
#include "platform/error.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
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
