/*
 * Gives an EmailService in two ways. The providers watch the device's store id and the platform
 * services, so the service and the outbox listener built on it are renewed when these change. The
 * resolver instead looks up the account's store once and returns a service of its own that follows
 * no later change.
 */
#include "providers/documents/email_provider.h"

#include "platform/document_store/document_store.h"
#include "providers/account_store_id.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "services/documents/email_service.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Provider<std::shared_ptr<const EmailService>> emailServiceProvider(
    QStringLiteral("emailServiceProvider"), [](state::Ref& ref) {
        EmailService::Services services{ref.watch(documentStoreProvider), ref.watch(fileStorageProvider),
            ref.watch(cloudFunctionsProvider), ref.watch(authServiceProvider)};
        return std::make_shared<const EmailService>(ref.watch(storeIdProvider), std::move(services));
    });

const state::StreamProvider<QList<EmailOutboxRow>> emailOutboxProvider(
    QStringLiteral("emailOutboxProvider"), [](state::Ref& ref, state::Emitter<QList<EmailOutboxRow>> sink) {
        // Watching the service ties the listener to its store: a rebuilt service runs this builder
        // again.
        const auto service = ref.watch(emailServiceProvider);
        if (service->storeId().isEmpty())
            return;
        // Shared ownership keeps the registration alive after the builder returns, until the
        // dispose callback removes it.
        auto registration = std::make_shared<platform::ListenerRegistration>(
            service->watchRecent([sink](QList<EmailOutboxRow> rows) { sink.data(std::move(rows)); },
                [sink](const QString& message) { sink.error(message); }));
        ref.onDispose([registration] { registration->remove(); });
    });

// The container is held by reference across the wait, so it must outlive the task.
QCoro::Task<EmailService> resolveEmailServiceFor(state::ProviderContainer& container)
{
    const QString storeId = co_await resolveAuthoritativeStoreId(container);
    EmailService::Services services{container.read(documentStoreProvider), container.read(fileStorageProvider),
        container.read(cloudFunctionsProvider), container.read(authServiceProvider)};
    co_return EmailService(storeId, std::move(services));
}

} // namespace ravelin
