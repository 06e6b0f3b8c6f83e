#include "repositories/stock/firestore_inventory_valuation_repository.h"

#include "platform/document_store/write_batch.h"
#include "platform/error.h"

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
    std::function<void(QList<InventoryValuation>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        listQuery(),
        [onList = std::move(onList), onError](const platform::QuerySnapshot& snapshot) {
            QList<InventoryValuation> valuations;
            valuations.reserve(snapshot.documents.size());
            try {
                for (const platform::DocumentSnapshot& document : snapshot.documents)
                    valuations.append(InventoryValuation::fromMap(document.id, document.data));
            } catch (...) {
                onError(errorMessage(std::current_exception()));
                return;
            }
            onList(std::move(valuations));
        },
        onError);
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
