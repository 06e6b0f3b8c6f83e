#include "repositories/stock/firestore_stock_take_repository.h"

#include "platform/document_store/document_store.h"

namespace ravelin {

namespace {
QCoro::Task<SpotCheckConfig> readSpotCheck(std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    co_return snapshot.exists ? SpotCheckConfig::fromMap(snapshot.data) : SpotCheckConfig();
}
} // namespace

QCoro::Task<SpotCheckConfig> FirestoreStockTakeRepository::getSpotCheckConfig() const
{
    return readSpotCheck(storeHandle(), document(kConfig, kSpotCheck));
}

QCoro::Task<> FirestoreStockTakeRepository::mergeSpotCheck(QVariantMap fields) const
{
    const auto documents = storeForWrite();
    co_await documents->merge(document(kConfig, kSpotCheck), fields);
}

} // namespace ravelin
