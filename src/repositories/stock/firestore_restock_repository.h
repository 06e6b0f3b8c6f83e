#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace ravelin {

// The restock session shared between devices, one document (models/stock/restock_session.h).
// Store errors reach the caller unchanged.
class FirestoreRestockRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("restock_active");
    static inline const QString kSession = QStringLiteral("session");

    FirestoreRestockRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The document's data on every change; none while it does not exist.
    platform::ListenerRegistration watchSession(std::function<void(std::optional<QVariantMap>)> onSession,
        platform::DocumentStore::ErrorCallback onError) const;
    // The document's data read once; none when it does not exist.
    QCoro::Task<std::optional<QVariantMap>> getSession() const;
    // Writes the map as the whole document, replacing every field that was there.
    QCoro::Task<> saveSession(QVariantMap session) const;
    QCoro::Task<> clearSession() const;


private:
    QString sessionPath() const { return document(kCollection, kSession); }
};

} // namespace ravelin
