#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"
#include "repositories/record_reads.h"

#include <QList>

#include <functional>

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

    // Writes the whole record at its id, replacing what was there.
    QCoro::Task<> save(T record) const;
    QCoro::Task<> remove(QString id) const;
    // Sets each record whole at its id, in chunks of 500 committed one after another.
    QCoro::Task<> batchUpsert(QList<T> records) const;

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

} // namespace ravelin
