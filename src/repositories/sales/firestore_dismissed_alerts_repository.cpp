/*
 * Records which orders' alerts users have dismissed, one document per order. The full read and the
 * listener pass their snapshots through the same filter, so a first load and a later update agree
 * on what counts as dismissed. Single and bulk dismissals share one write builder and are
 * committed in batches, while an undo deletes the document. All of these single-order paths derive
 * the document id from the order id in the same way, so they meet on the same document.
 */
#include "repositories/sales/firestore_dismissed_alerts_repository.h"

#include "platform/document_store/field_value.h"
#include "platform/document_store/write_batch.h"

namespace ravelin {

namespace {

QString dismissedTextAt(const QVariantMap& data, const QString& key)
{
    // A missing key and a value that is not a string both read as empty, so a number stored as an
    // order id is not converted and its document does not count.
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

QSet<QString> dismissedOrderIds(const platform::QuerySnapshot& snapshot)
{
    using Repository = FirestoreDismissedAlertsRepository;
    QSet<QString> orderIds;
    for (const auto& document : snapshot.documents) {
        const QString orderId = dismissedTextAt(document.data, Repository::kOrderId);
        if (dismissedTextAt(document.data, Repository::kSource) == Repository::kUserSource && !orderId.isEmpty())
            orderIds.insert(orderId);
    }
    return orderIds;
}

} // namespace

QString FirestoreDismissedAlertsRepository::documentIdOf(const QString& orderId)
{
    QString id = orderId;
    for (QChar& c : id) {
        const char16_t u = c.unicode();
        const bool kept = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!kept)
            c = u'_';
    }
    return id;
}

QCoro::Task<QSet<QString>> FirestoreDismissedAlertsRepository::loadAll() const
{
    const platform::QuerySnapshot snapshot = co_await store().get(allQuery());
    co_return dismissedOrderIds(snapshot);
}

QCoro::Task<bool> FirestoreDismissedAlertsRepository::isDismissed(QString orderId) const
{
    const platform::DocumentSnapshot snapshot = co_await store().get(document(kCollection, documentIdOf(orderId)));
    // Document ids lose detail: "a/1" and "a-1" both become "a_1". The stored order id must
    // therefore match too, or one order would count as dismissed because of the other.
    co_return snapshot.exists && dismissedTextAt(snapshot.data, kSource) == kUserSource
        && dismissedTextAt(snapshot.data, kOrderId) == orderId;
}

platform::ListenerRegistration FirestoreDismissedAlertsRepository::watch(
    std::function<void(QSet<QString>)> onOrderIds, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        allQuery(),
        [onOrderIds = std::move(onOrderIds)](const platform::QuerySnapshot& snapshot) { onOrderIds(dismissedOrderIds(snapshot)); },
        std::move(onError));
}

platform::WriteBuilder FirestoreDismissedAlertsRepository::dismissal(const QString& orderId) const
{
    const QString path = document(kCollection, documentIdOf(orderId));
    // The path and order id are captured by value because the builder runs after this method has
    // returned.
    return [path, orderId](platform::WriteBatch& batch) {
        // The set replaces the whole document, so dismissing an order again leaves one document
        // with a newer time rather than failing.
        batch.set(path, {{kOrderId, orderId}, {kSource, kUserSource}, {kDismissedAt, platform::FieldValue::serverTimestamp()}});
    };
}

QCoro::Task<> FirestoreDismissedAlertsRepository::dismiss(QString orderId) const
{
    QList<platform::WriteBuilder> writes{dismissal(orderId)};
    co_await commitBatches(std::move(writes));
}

QCoro::Task<> FirestoreDismissedAlertsRepository::dismissMany(QStringList orderIds) const
{
    if (orderIds.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes;
    for (const QString& orderId : orderIds)
        writes.append(dismissal(orderId));
    co_await commitBatches(std::move(writes));
}

QCoro::Task<> FirestoreDismissedAlertsRepository::undoDismiss(QString orderId) const
{
    const auto documents = storeForWrite();
    const QString path = document(kCollection, documentIdOf(orderId));
    co_await documents->remove(path);
}

platform::Query FirestoreDismissedAlertsRepository::allQuery() const
{
    return platform::Query(collection(kCollection));
}

QList<RepositoryQuery> FirestoreDismissedAlertsRepository::queries() const
{
    return {
        {QStringLiteral("dismissed alerts"), allQuery()},
    };
}

} // namespace ravelin
