#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QSet>

#include <functional>

namespace ravelin {

// Sales alerts dismissed on any till, id = the order id with characters outside
// letters and digits replaced by "_".
class FirestoreDismissedAlertsRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("dismissed_sales_alerts");
    static inline const QString kOrderId = QStringLiteral("orderId");
    static inline const QString kSource = QStringLiteral("source");
    static inline const QString kUserSource = QStringLiteral("user");

    FirestoreDismissedAlertsRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // After every change of the collection, the order ids that users dismissed: the
    // documents whose source is "user", empty or missing order ids left out.
    platform::ListenerRegistration watch(
        std::function<void(QSet<QString>)> onOrderIds, platform::DocumentStore::ErrorCallback onError) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
};

} // namespace ravelin
