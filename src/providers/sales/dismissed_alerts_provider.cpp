/*
 * Turns a repository listener on the dismissed alerts into a stream for the current store, and
 * removes the listener when the provider is disposed.
 */
#include "providers/sales/dismissed_alerts_provider.h"

#include "providers/sales/sales_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/sales/firestore_dismissed_alerts_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::StreamProvider<QSet<QString>> dismissedAlertsStreamProvider(
    QStringLiteral("dismissedAlertsStreamProvider"), [](state::Ref& ref, state::Emitter<QSet<QString>> sink) {
        const QString storeId = ref.watch(storeIdProvider);
        const auto repository = ref.watch(dismissedAlertsRepositoryProvider);
        if (storeId.isEmpty())
            return;
        // Shared ownership keeps the registration alive after this function returns, until the
        // dispose callback has removed it.
        auto registration = std::make_shared<platform::ListenerRegistration>(
            repository->watch([sink](QSet<QString> orderIds) { sink.data(std::move(orderIds)); },
                [sink](const QString& message) { sink.error(message); }));
        ref.onDispose([registration] { registration->remove(); });
    });

} // namespace ravelin
