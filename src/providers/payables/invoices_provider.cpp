#include "providers/payables/invoices_provider.h"

#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_invoice_repository.h"

namespace ravelin {

const state::NotifierProvider<InvoicesNotifier> invoicesProvider(QStringLiteral("invoicesProvider"));

InvoicesNotifier::InvoicesNotifier() : StoreLiveListNotifier(invoiceRepositoryProvider) {}

platform::ListenerRegistration InvoicesNotifier::watch(const FirestoreInvoiceRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchAll(std::move(onItems), std::move(onError));
}

void InvoicesNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("invoices-stream"));
}

} // namespace ravelin
