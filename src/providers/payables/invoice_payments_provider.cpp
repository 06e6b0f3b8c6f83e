/*
 * Bridges a repository's payment listener into a stream per invoice id, passing payment lists and
 * error messages to the sink until disposal.
 */
#include "providers/payables/invoice_payments_provider.h"

#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "state/provider_container.h"

namespace ravelin {

const state::Family<state::StreamProvider<QList<InvoicePayment>>, QString> invoicePaymentsProvider(
    QStringLiteral("invoicePaymentsProvider"),
    [](state::Ref& ref, const QString& invoiceId, state::Emitter<QList<InvoicePayment>> sink) {
        // With an empty store id no listener starts and nothing is emitted; watching the id lets a
        // later change run this again.
        if (ref.watch(listenerStoreIdProvider).isEmpty())
            return;
        const auto repository = ref.watch(invoiceRepositoryProvider);
        // Shared with the dispose callback, so the registration outlives this function and can
        // still be removed.
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchPayments(
            invoiceId, [sink](QList<InvoicePayment> payments) { sink.data(std::move(payments)); },
            [sink](const QString& message) { sink.error(message); }));
        ref.onDispose([registration] { registration->remove(); });
    },
    state::Lifetime::Disposable);

} // namespace ravelin
