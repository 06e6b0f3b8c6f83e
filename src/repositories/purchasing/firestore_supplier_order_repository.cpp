/*
 * Changes a purchase order a few fields at a time, each write tied to the version it was based on.
 * A caller takes order and version from getStored, alters the order and passes both to one of the
 * writes. A further write needs a fresh read, because a change gives the document a new version.
 */
#include "repositories/purchasing/firestore_supplier_order_repository.h"

#include "platform/document_store/field_value.h"

namespace ravelin {

namespace {

// A missing document gives no order and an empty version.
QCoro::Task<FirestoreSupplierOrderRepository::Stored> readStoredOrder(
    std::shared_ptr<platform::DocumentStore> store, QString path)
{
    const platform::DocumentSnapshot snapshot = co_await store->get(std::move(path));
    if (!snapshot.exists)
        co_return FirestoreSupplierOrderRepository::Stored{};
    co_return FirestoreSupplierOrderRepository::Stored{SupplierOrder::fromMap(snapshot.data), snapshot.updateTime};
}

// The frame holds the store and the batch, so the commit does not depend on the repository staying
// alive.
QCoro::Task<> commitOrderWrite(std::shared_ptr<platform::DocumentStore> store, platform::WriteBatch batch)
{
    co_await store->commit(std::move(batch));
}

// The fields of the stored map named, a key absent from it deleted.
QVariantMap orderFieldsOf(const SupplierOrder& order, const QList<QString>& keys)
{
    const QVariantMap stored = order.toMap();
    QVariantMap fields;
    // An update leaves unnamed fields as they are, so a key that toMap omits is sent as a delete;
    // otherwise a sent time cleared in the order would linger in the document.
    for (const QString& key : keys)
        fields.insert(key, stored.contains(key) ? stored.value(key) : platform::FieldValue::deleteField());
    return fields;
}

} // namespace

QCoro::Task<FirestoreSupplierOrderRepository::Stored> FirestoreSupplierOrderRepository::getStored(QString orderId) const
{
    return readStoredOrder(storeHandle(), document(kCollection, orderId));
}

QCoro::Task<> FirestoreSupplierOrderRepository::writeLines(SupplierOrder order, QString updateTime) const
{
    platform::WriteBatch batch;
    batch.update(document(kCollection, order.id), orderFieldsOf(order, {SupplierOrder::kLines})).requireUpdateTime(updateTime);
    return commitOrderWrite(storeForWrite(), std::move(batch));
}

QCoro::Task<> FirestoreSupplierOrderRepository::writeLinesAndNotes(SupplierOrder order, QString updateTime) const
{
    platform::WriteBatch batch;
    // Lines, notes and request ids go in one update, so they change together or not at all.
    batch.update(document(kCollection, order.id), orderFieldsOf(order, {SupplierOrder::kLines, SupplierOrder::kNotes, SupplierOrder::kRequestIds}))
        .requireUpdateTime(updateTime);
    return commitOrderWrite(storeForWrite(), std::move(batch));
}

QCoro::Task<> FirestoreSupplierOrderRepository::writeStatus(SupplierOrder order, QString updateTime) const
{
    platform::WriteBatch batch;
    // The status shares one update with its times, so no reader sees a new status beside the old
    // times.
    batch.update(document(kCollection, order.id),
            orderFieldsOf(order, {SupplierOrder::kStatus, SupplierOrder::kSentAt, SupplierOrder::kReceivedAt}))
        .requireUpdateTime(updateTime);
    return commitOrderWrite(storeForWrite(), std::move(batch));
}

QCoro::Task<> FirestoreSupplierOrderRepository::removeAsRead(QString orderId, QString updateTime) const
{
    platform::WriteBatch batch;
    // The version makes the delete fail when the order was changed after the caller read it.
    batch.remove(document(kCollection, orderId)).requireUpdateTime(updateTime);
    return commitOrderWrite(storeForWrite(), std::move(batch));
}

} // namespace ravelin
