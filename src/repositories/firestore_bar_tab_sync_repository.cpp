/*
 * Listens to one signal document and passes its signal id on when that is a non-empty string.
 */
#include "repositories/firestore_bar_tab_sync_repository.h"

namespace ravelin {

platform::ListenerRegistration FirestoreBarTabSyncRepository::watchSignalId(
    std::function<void(QString)> onSignalId, platform::DocumentStore::ErrorCallback onError) const
{
    return store().listen(
        document(kCollection, kSignal),
        [onSignalId = std::move(onSignalId)](const platform::DocumentSnapshot& snapshot) {
            const QVariant value = snapshot.data.value(kSignalId);
            // The type check keeps toString from turning a number into an id, such as 42 into
            // "42"; a missing field also gives the empty string skipped below.
            const QString signalId = value.typeId() == QMetaType::QString ? value.toString() : QString();
            if (!signalId.isEmpty())
                onSignalId(signalId);
        },
        std::move(onError));
}

} // namespace ravelin
