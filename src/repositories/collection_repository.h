#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/changed_fields.h"
#include "repositories/firestore_repository.h"
#include "repositories/record_reads.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

namespace ravelin {

// How a repository lists its collection: the collection of this store, the one field
// its list is ordered by (none: the store's order), and the name of that list query.
struct CollectionListing {
    QString collection;
    QString queryName;
    QString orderField = {};
    platform::Query::Direction direction = platform::Query::Direction::Ascending;
};

// A repository of one collection of records, each read through the record's fromMap
// and written whole through its toMap at the record's document id: its id field, or
// what the repository's own document id function makes of it (which a record without
// an id field needs to be written). Its one query is the list of the listing.
template <typename T>
class CollectionRepository : public FirestoreRepository {
public:
    using DocumentId = QString (*)(const T& record);

    // Every record, in the listing's order.
    QCoro::Task<QList<T>> getAll() const { return repository::readAll<T>(storeHandle(), listQuery()); }

    // The list again after every change; a document that cannot be read makes that
    // delivery an error and the listener stays.
    platform::ListenerRegistration watchAll(
        std::function<void(QList<T>)> onRecords, platform::DocumentStore::ErrorCallback onError) const
    {
        return repository::listenAll<T>(store(), listQuery(), std::move(onRecords), std::move(onError));
    }

    // The same reads, leaving out each document that cannot be read.
    QCoro::Task<repository::ReadableList<T>> getReadable() const
    {
        return repository::readReadable<T>(storeHandle(), listQuery());
    }
    platform::ListenerRegistration watchReadable(std::function<void(repository::ReadableList<T>)> onList,
        platform::DocumentStore::ErrorCallback onError) const
    {
        return repository::listenReadable<T>(store(), listQuery(), std::move(onList), std::move(onError));
    }

    // Writes the whole record at its id, replacing what was there.
    QCoro::Task<> save(T record) const;
    QCoro::Task<> remove(QString id) const;
    // Sets each record whole at its id, in chunks of 500 committed one after another.
    QCoro::Task<> batchUpsert(QList<T> records) const;
    // Deletes each id's document, in chunks like batchUpsert.
    QCoro::Task<> batchDelete(QStringList ids) const;
    // Merges into the record's document only the fields that differ between the two
    // (repository::changedFields), so that fields changed meanwhile elsewhere are kept.
    // `always` names fields written even when unchanged, so that a document deleted
    // meanwhile comes back readable. Nothing is written when nothing differs.
    QCoro::Task<> mergeChanges(T before, T after, QStringList always = {}) const;

    // A record to write: whole when there is no earlier state, else as mergeChanges.
    struct Change {
        std::optional<T> before;
        T after;
    };
    // The changes in chunks like batchUpsert.
    QCoro::Task<> batchChanges(QList<Change> changes, QStringList always = {}) const;

    QList<RepositoryQuery> queries() const override { return {{listing_.queryName, listQuery()}}; }

protected:
    CollectionRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId, CollectionListing listing,
        DocumentId documentId = nullptr)
        : FirestoreRepository(std::move(store), std::move(storeId)),
          listing_(std::move(listing)),
          documentId_(documentId)
    {
    }

    platform::Query listQuery() const
    {
        platform::Query query(collection(listing_.collection));
        if (!listing_.orderField.isEmpty())
            query.orderBy(listing_.orderField, listing_.direction);
        return query;
    }

private:
    static QVariantMap mergedFields(const T& before, const T& after, const QStringList& always);

    QString recordPath(const T& record) const
    {
        if constexpr (requires { record.id; })
            return document(listing_.collection, documentId_ ? documentId_(record) : record.id);
        else
            return document(listing_.collection, documentId_(record));
    }

    CollectionListing listing_;
    DocumentId documentId_;
};

template <typename T>
QCoro::Task<> CollectionRepository<T>::save(T record) const
{
    const auto documents = storeForWrite();
    co_await documents->set(recordPath(record), record.toMap());
}

template <typename T>
QCoro::Task<> CollectionRepository<T>::remove(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(listing_.collection, id));
}

template <typename T>
QCoro::Task<> CollectionRepository<T>::batchUpsert(QList<T> records) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(records.size());
    for (const T& record : records) {
        builders.append(
            [path = recordPath(record), data = record.toMap()](platform::WriteBatch& batch) { batch.set(path, data); });
    }
    co_await commitBatches(std::move(builders));
}

template <typename T>
QCoro::Task<> CollectionRepository<T>::batchDelete(QStringList ids) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(ids.size());
    for (const QString& id : ids)
        builders.append([path = document(listing_.collection, id)](platform::WriteBatch& batch) { batch.remove(path); });
    co_await commitBatches(std::move(builders));
}

template <typename T>
QVariantMap CollectionRepository<T>::mergedFields(const T& before, const T& after, const QStringList& always)
{
    const QVariantMap stored = after.toMap();
    QVariantMap changes = repository::changedFields(before.toMap(), stored);
    if (changes.isEmpty())
        return changes;
    for (const QString& field : always) {
        if (stored.contains(field))
            changes.insert(field, stored.value(field));
    }
    return changes;
}

template <typename T>
QCoro::Task<> CollectionRepository<T>::mergeChanges(T before, T after, QStringList always) const
{
    const QVariantMap changes = mergedFields(before, after, always);
    if (changes.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    const QString path = recordPath(after);
    co_await documents->merge(path, changes);
}

template <typename T>
QCoro::Task<> CollectionRepository<T>::batchChanges(QList<Change> changes, QStringList always) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(changes.size());
    for (const Change& change : changes) {
        const QString path = recordPath(change.after);
        if (!change.before) {
            builders.append([path, data = change.after.toMap()](platform::WriteBatch& batch) { batch.set(path, data); });
            continue;
        }
        QVariantMap fields = mergedFields(*change.before, change.after, always);
        if (!fields.isEmpty())
            builders.append([path, fields = std::move(fields)](platform::WriteBatch& batch) { batch.merge(path, fields); });
    }
    if (builders.isEmpty())
        co_return;
    co_await commitBatches(std::move(builders));
}

} // namespace ravelin
