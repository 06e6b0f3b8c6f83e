/*
 * Stores each valuation as a whole document under its own id and watches the collection sorted by
 * date. The list query is shared by the listener and the query listing, so the two stay the same.
 * Writing has two forms that differ when the id is taken: the upsert replaces the document, while
 * the create leaves it as it is and reports that through its result.
 */
#include "repositories/stock/firestore_inventory_valuation_repository.h"

#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "repositories/record_reads.h"

namespace ravelin {

platform::Query FirestoreInventoryValuationRepository::listQuery() const
{
    platform::Query query(collection(kCollection));
    query.orderBy(InventoryValuation::kDate, platform::Query::Direction::Ascending);
    return query;
}

QList<RepositoryQuery> FirestoreInventoryValuationRepository::queries() const
{
    return {{QStringLiteral("stock valuations by day"), listQuery()}};
}

platform::ListenerRegistration FirestoreInventoryValuationRepository::watch(
    std::function<void(repository::ReadableList<InventoryValuation>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        listQuery(),
        [onList = std::move(onList)](const platform::QuerySnapshot& snapshot) {
            // The decoder gets the document id beside the data, since the id the writes store a
            // valuation under is also the id of the record. Each document is decoded separately,
            // so a failure stays with that document.
            onList(repository::decodeReadableWith<InventoryValuation>(snapshot, [](const platform::DocumentSnapshot& document) {
                return InventoryValuation::fromMap(document.id, document.data);
            }));
        },
        std::move(onError));
}

QCoro::Task<> FirestoreInventoryValuationRepository::upsert(InventoryValuation valuation) const
{
    const auto documents = storeForWrite();
    QCoro::Task<> writing = documents->set(document(kCollection, valuation.id), valuation.toMap());
    co_await std::move(writing);
}

QCoro::Task<bool> FirestoreInventoryValuationRepository::createIfAbsent(InventoryValuation valuation) const
{
    const auto documents = storeForWrite();
    try {
        QCoro::Task<> creating = documents->create(document(kCollection, valuation.id), valuation.toMap());
        co_await std::move(creating);
    } catch (const platform::WritePreconditionError&) {
        // Only the failed precondition, meaning the id is already taken, becomes false. Other
        // errors still reach the caller, so false can be read as "already there".
        co_return false;
    }
    co_return true;
}

QCoro::Task<> FirestoreInventoryValuationRepository::remove(QString id) const
{
    const auto documents = storeForWrite();
    QCoro::Task<> removing = documents->remove(document(kCollection, id));
    co_await std::move(removing);
}

} // namespace ravelin
