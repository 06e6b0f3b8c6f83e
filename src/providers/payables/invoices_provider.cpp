#include "providers/payables/invoices_provider.h"

#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_invoice_repository.h"

#include <QPointer>

namespace ravelin {

const state::NotifierProvider<InvoicesNotifier> invoicesProvider(QStringLiteral("invoicesProvider"));

InvoicesNotifier::InvoicesNotifier() : StoreLiveListNotifier(invoiceRepositoryProvider) {}

platform::ListenerRegistration InvoicesNotifier::watch(const FirestoreInvoiceRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    return repository.watchAll(std::move(onItems), std::move(onError));
}

namespace {

// The key two supplier invoices are the same by; none without a number.
std::optional<QString> duplicateKey(const Invoice& invoice)
{
    const QString number = invoice.invoiceNumber.value_or(QString()).trimmed();
    if (invoice.invoiceType != InvoiceType::supplierInvoice || number.isEmpty())
        return std::nullopt;
    return invoice.supplierName.trimmed().toLower() + QLatin1Char('|') + number.toUpper();
}

QString duplicateMessage(const Invoice& invoice, std::optional<InvoiceStatus> otherStatus)
{
    return QStringLiteral("Invoice ") + invoice.invoiceNumber->trimmed() + QStringLiteral(" from ") + invoice.supplierName
        + QStringLiteral(" already exists")
        + (otherStatus ? QStringLiteral(" (") + invoiceStatusLabel(*otherStatus) + QLatin1Char(')') : QString())
        + QLatin1Char('.');
}

} // namespace

QCoro::Task<> InvoicesNotifier::create(Invoice invoice)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = this->repository();
    if (!repository)
        throw Error(FirestoreRepository::kNoStoreError);
    QCoro::Task<> checking = refuseDuplicate(invoice);
    co_await std::move(checking);
    co_await repository->save(invoice);
    if (!self)
        co_return;
    Items items = state();
    items.removeIf([&](const Invoice& held) { return held.id == invoice.id; });
    items.prepend(invoice);
    setState(std::move(items));
}

QCoro::Task<> InvoicesNotifier::refuseDuplicate(Invoice invoice)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = this->repository();
    if (!repository)
        throw Error(FirestoreRepository::kNoStoreError);
    if (const std::optional<QString> key = duplicateKey(invoice)) {
        for (const Invoice& held : state()) {
            if (held.id != invoice.id && duplicateKey(held) == key)
                throw DuplicateInvoiceException(duplicateMessage(invoice, held.status.value_or(InvoiceStatus::outstanding)));
        }
        if (invoice.supplierId && !invoice.supplierId->isEmpty()
            && co_await repository->holdsNumber(*invoice.supplierId, invoice.invoiceNumber->trimmed()))
            throw DuplicateInvoiceException(duplicateMessage(invoice, std::nullopt));
    }
}

void InvoicesNotifier::reportError(const QString& message) const
{
    platform::CrashLog::record(message, QString(), QStringLiteral("invoices-stream"));
}

} // namespace ravelin
