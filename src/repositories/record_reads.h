#pragma once

#include "platform/document_store/document_store.h"
#include "platform/error.h"

#include <QList>
#include <QSet>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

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

// Every record that can be read; a document that cannot is left out, so that one bad
// document does not hide the others.
template <typename T>
ReadableList<T> decodeReadable(const platform::QuerySnapshot& snapshot)
{
    QSet<QString> changed;
    for (const auto& change : snapshot.changes)
        changed.insert(change.document.id);
    ReadableList<T> list;
    list.records.reserve(snapshot.documents.size());
    for (const auto& document : snapshot.documents) {
        try {
            list.records.append(T::fromMap(document.data));
        } catch (const std::exception& e) {
            list.unreadable.append({document.id, errorMessage(e), document.data, changed.contains(document.id)});
        }
    }
    return list;
}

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
        [onRecords = std::move(onRecords), onError](const platform::QuerySnapshot& snapshot) {
            std::optional<QList<T>> records;
            QString failure;
            try {
                records = decodeAll<T>(snapshot);
            } catch (const std::exception& e) {
                failure = errorMessage(e);
            }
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
        [onList = std::move(onList)](const platform::QuerySnapshot& snapshot) { onList(decodeReadable<T>(snapshot)); },
        std::move(onError));
}

} // namespace ravelin::repository
