/*
 * Passes a change signal between devices through one document that is overwritten for each signal
 * and listened to by the others.
 */
#include "repositories/bar/firestore_bar_tab_sync_repository.h"

#include "platform/document_store/field_value.h"

namespace ravelin {

QCoro::Task<> FirestoreBarTabSyncRepository::signalChange(QString signalId) const
{
    const auto documents = storeForWrite();
    QVariantMap data{{kSignalId, signalId}, {kUpdatedAt, platform::FieldValue::serverTimestamp()}};
    co_await documents->set(document(kCollection, kSignal), std::move(data));
}

platform::ListenerRegistration FirestoreBarTabSyncRepository::watchSignalId(
    std::function<void(QString)> onSignalId, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        document(kCollection, kSignal),
        [onSignalId = std::move(onSignalId)](const platform::DocumentSnapshot& snapshot) {
            // A missing document or field gives an invalid QVariant, hence an empty id. The type
            // check matters because toString() would turn a stored number 5 into the id "5".
            const QVariant value = snapshot.data.value(kSignalId);
            const QString signalId = value.typeId() == QMetaType::QString ? value.toString() : QString();
            if (!signalId.isEmpty())
                onSignalId(signalId);
        },
        std::move(onError));
}

} // namespace ravelin
