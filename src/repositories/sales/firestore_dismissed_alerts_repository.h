#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QSet>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ravelin {

// Sales alerts dismissed on any till, one document per order, written whole: the
// order id, the source ("user", the only one written and the only one that counts) and
// the database's time of the write. Deleting a document undoes the dismissal for the
// devices that start later.
class FirestoreDismissedAlertsRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("dismissed_sales_alerts");
    static inline const QString kOrderId = QStringLiteral("orderId");
    static inline const QString kSource = QStringLiteral("source");
    static inline const QString kDismissedAt = QStringLiteral("dismissedAt");
    static inline const QString kUserSource = QStringLiteral("user");

    FirestoreDismissedAlertsRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The order id with every character outside A–Z, a–z and 0–9 made "_", one by one
    // ("gid://shopify/Order/5512" → "gid___shopify_Order_5512").
    static QString documentIdOf(const QString& orderId);

    // The order ids users dismissed, in one read: the documents whose source is "user",
    // empty or missing order ids left out.
    QCoro::Task<QSet<QString>> loadAll() const;
    // After every change of the collection, the same set.
    platform::ListenerRegistration watch(
        std::function<void(QSet<QString>)> onOrderIds, platform::DocumentStore::ErrorCallback onError) const;

    // Whether a user dismissed the order, in one read of its document.
    QCoro::Task<bool> isDismissed(QString orderId) const;
    QCoro::Task<> dismiss(QString orderId) const;
    // Every order's document through batches of 500, one after another; nothing for none.
    QCoro::Task<> dismissMany(QStringList orderIds) const;
    QCoro::Task<> undoDismiss(QString orderId) const;

    QList<RepositoryQuery> queries() const override;

private:
    platform::Query allQuery() const;
    platform::WriteBuilder dismissal(const QString& orderId) const;
};

} // namespace ravelin
