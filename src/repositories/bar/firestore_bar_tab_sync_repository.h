#pragma once

#include "platform/document_store/document_store.h"
#include "repositories/firestore_repository.h"

#include <qcoro/qcorotask.h>

#include <functional>

namespace ravelin {

// The bar-tab change signal, one document: a device that changes a bar tab writes a new
// signal id, and the others reload their tabs.
class FirestoreBarTabSyncRepository : public FirestoreRepository {
public:
    static inline const QString kCollection = QStringLiteral("bar_tab_sync");
    static inline const QString kSignal = QStringLiteral("signal");
    static inline const QString kSignalId = QStringLiteral("signalId");
    static inline const QString kUpdatedAt = QStringLiteral("updatedAt");

    FirestoreBarTabSyncRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // Sets the signal document whole: the id and the server's time. Refused without a
    // store id.
    QCoro::Task<> signalChange(QString signalId) const;

    // The signal id after every change of the document; a missing document or field,
    // or an empty id, delivers nothing.
    platform::ListenerRegistration watchSignalId(
        std::function<void(QString)> onSignalId, platform::DocumentStore::ErrorCallback onError) const;
};

} // namespace ravelin
