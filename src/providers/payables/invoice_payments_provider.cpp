#include "providers/payables/invoice_payments_provider.h"

#include "models/payables/payment_status.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "state/provider_container.h"
#include "utils/pence.h"

namespace ravelin {

const state::Family<state::StreamProvider<QList<InvoicePayment>>, QString> invoicePaymentsProvider(
    QStringLiteral("invoicePaymentsProvider"),
    [](state::Ref& ref, const QString& invoiceId, state::Emitter<QList<InvoicePayment>> sink) {
        if (ref.watch(listenerStoreIdProvider).isEmpty())
            return;
        const auto repository = ref.watch(invoiceRepositoryProvider);
        auto registration = std::make_shared<platform::ListenerRegistration>(repository->watchPayments(
            invoiceId, [sink](QList<InvoicePayment> payments) { sink.data(std::move(payments)); },
            [sink](const QString& message) { sink.error(message); }));
        ref.onDispose([registration] { registration->remove(); });
    },
    state::Lifetime::Disposable);

qint64 OpenBalances::owedOn(const Invoice& invoice) const
{
    const auto held = owedPence.constFind(invoice.id);
    if (held != owedPence.cend())
        return *held;
    return isOpen(invoice.status) ? pence::fromPounds(invoice.invoiceAmount) : 0;
}

const state::Provider<OpenBalances> openBalancesProvider(QStringLiteral("openBalancesProvider"), [](state::Ref& ref) {
    OpenBalances balances;
    for (const Invoice& invoice : ref.watch(invoicesProvider)) {
        if (!isOpen(invoice.status))
            continue;
        qint64 owed = pence::fromPounds(invoice.invoiceAmount);
        if (invoice.status == InvoiceStatus::partiallyPaid) {
            const state::AsyncValue<QList<InvoicePayment>> payments = ref.watch(invoicePaymentsProvider(invoice.id));
            if (payments.hasValue())
                owed = pence::add(owed, -paidPenceOf(*payments.value()));
            else
                ++balances.unread;
        }
        balances.owedPence.insert(invoice.id, owed);
    }
    return balances;
});

} // namespace ravelin
