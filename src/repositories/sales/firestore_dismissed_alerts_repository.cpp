#include "repositories/sales/firestore_dismissed_alerts_repository.h"

namespace ravelin {

namespace {
QString textAt(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

platform::ListenerRegistration FirestoreDismissedAlertsRepository::watch(
    std::function<void(QSet<QString>)> onOrderIds, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        allQuery(),
        [onOrderIds = std::move(onOrderIds)](const platform::QuerySnapshot& snapshot) {
            QSet<QString> orderIds;
            for (const auto& document : snapshot.documents) {
                const QString orderId = textAt(document.data, kOrderId);
                if (textAt(document.data, kSource) == kUserSource && !orderId.isEmpty())
                    orderIds.insert(orderId);
            }
            onOrderIds(orderIds);
        },
        std::move(onError));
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
