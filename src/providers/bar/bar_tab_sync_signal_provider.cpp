/*
 * Bridges the repository's callback listener to a stream provider: ids go out as data and failure
 * messages as stream errors.
 */
#include "providers/bar/bar_tab_sync_signal_provider.h"

#include "providers/bar/bar_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/bar/firestore_bar_tab_sync_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::StreamProvider<QString> barTabSyncSignalProvider(
    QStringLiteral("barTabSyncSignalProvider"), [](state::Ref& ref, state::Emitter<QString> sink) {
        const QString storeId = ref.watch(storeIdProvider);
        const auto repository = ref.watch(barTabSyncRepositoryProvider);
        // Both providers are watched before this return, so a store id that arrives later runs the
        // body again.
        if (storeId.isEmpty())
            return;
        auto registration = std::make_shared<platform::ListenerRegistration>(
            repository->watchSignalId([sink](QString signalId) { sink.data(std::move(signalId)); },
                [sink](const QString& message) { sink.error(message); }));
        // The callback shares ownership of the registration, which keeps it alive after this body
        // returns.
        ref.onDispose([registration] { registration->remove(); });
    });

} // namespace ravelin
