/*
 * Serves the supplier screens from payables data, translating invoices and bank rules into the
 * supplier side's own types. Simple look-ups read the lists already held by the providers, while
 * checks that must not miss a record the list lacks ask the repository. Changes go through the
 * notifiers, so that the held lists and the store are handled together. Adding or deleting an
 * invoice also involves its PDF, which is stored separately, and the order of those steps decides
 * what remains after a failure.
 */
#include "providers/payables/supplier_payables_service.h"

#include "design/status_tone.h"
#include "models/payables/bank_category_rule.h"
#include "models/payables/invoice.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/invoice_pdf_storage.h"
#include "providers/payables/invoices_provider.h"
#include "providers/payables/payables_repositories.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/invoice_storage_service.h"
#include "state/provider_container.h"
#include "utils/pence.h"

namespace ravelin {

QCoro::Task<QUrl> PayablesForSuppliers::invoicePdfUrl(state::ProviderContainer& container, QString invoiceId) const
{
    // An unknown invoice id and an invoice without a PDF both leave this empty and end in the same
    // error.
    std::optional<QString> path;
    for (const Invoice& invoice : container.read(invoicesProvider)) {
        if (invoice.id == invoiceId)
            path = invoice.pdfStoragePath;
    }
    if (!path)
        throw Error(QStringLiteral("This invoice has no PDF stored."));
    co_return co_await invoicePdfAddress(container, *path);
}

QCoro::Task<> PayablesForSuppliers::saveBankRule(state::ProviderContainer& container, SupplierBankRule rule) const
{
    BankCategoryRule stored;
    stored.id = rule.id;
    stored.pattern = rule.pattern;
    // Every rule saved here is an active regex, so the pattern is read as a regular expression: an
    // unescaped dot in it matches any character.
    stored.matchType = RuleMatchType::regex;
    stored.categoryId = rule.category;
    stored.supplierId = rule.supplierId;
    stored.createdAt = rule.createdAt;
    stored.active = true;
    co_await container.notifier(bankCategoryRulesProvider).save(std::move(stored));
}

QCoro::Task<QList<SupplierBankRule>> PayablesForSuppliers::storedBankRules(
    state::ProviderContainer& container, QString supplierId) const
{
    // Asks the repository instead of reading bankCategoryRulesProvider, so the answer does not
    // depend on what the held list shows.
    const std::shared_ptr<FirestoreBankRepository> repository = container.read(bankRepositoryProvider);
    const QList<BankCategoryRule> rules = co_await repository->getCategoryRules();
    QList<SupplierBankRule> named;
    for (const BankCategoryRule& rule : rules) {
        // The match type and the active flag are not copied, so an inactive rule is returned just
        // like an active one.
        if (rule.supplierId == supplierId)
            named.append({rule.id, rule.pattern, rule.categoryId, supplierId, rule.createdAt});
    }
    co_return named;
}

QCoro::Task<> PayablesForSuppliers::deleteBankRule(state::ProviderContainer& container, QString ruleId) const
{
    co_await container.notifier(bankCategoryRulesProvider).remove(std::move(ruleId));
}

QStringList PayablesForSuppliers::invoiceNumbers(state::ProviderContainer& container, const QString& supplierId) const
{
    QStringList numbers;
    for (const Invoice& invoice : container.read(invoicesProvider)) {
        // Invoices without a number are skipped. Repeated numbers are kept, in list order.
        if (invoice.supplierId == supplierId && invoice.invoiceNumber)
            numbers << *invoice.invoiceNumber;
    }
    return numbers;
}

QStringList PayablesForSuppliers::supplierPaymentDescriptions(state::ProviderContainer& container) const
{
    QStringList descriptions;
    for (const BankLedgerEntry& line : container.read(bankLedgerProvider)) {
        if (line.categoryId == BankCategory::supplierPayment)
            descriptions << line.description;
    }
    return descriptions;
}

namespace {

StatusTone invoiceStatusTone(InvoiceStatus status)
{
    // There is no default case, so a compiler can warn when a new status is not handled. Paid
    // leaves the switch and reaches the return below it, which also covers a value outside the
    // enum.
    switch (status) {
    case InvoiceStatus::outstanding:
        return StatusTone::info;
    case InvoiceStatus::overdue:
        return StatusTone::bad;
    case InvoiceStatus::partiallyPaid:
        return StatusTone::warning;
    case InvoiceStatus::paid:
        break;
    }
    return StatusTone::good;
}

} // namespace

SupplierInvoice supplierInvoiceOf(const Invoice& invoice)
{
    const InvoiceStatus status = invoice.status;
    SupplierInvoice shown;
    shown.id = invoice.id;
    // An invoice without a supplier gets an empty id here. watchInvoices filters such invoices out
    // first, but invoiceOf can return one.
    shown.supplierId = invoice.supplierId.value_or(QString());
    shown.invoiceNumber = invoice.invoiceNumber;
    shown.invoiceDate = invoice.invoiceDate;
    // Amounts change from pounds to whole pence here: 12.34 pounds becomes 1234.
    shown.amountPence = pence::fromPounds(invoice.invoiceAmount);
    shown.statusLabel = invoiceStatusLabel(status);
    shown.statusTone = invoiceStatusTone(status);
    shown.paid = status == InvoiceStatus::paid;
    // Partly paid and paid invoices get no overdue date, even when they have a due date.
    if (status == InvoiceStatus::outstanding || status == InvoiceStatus::overdue)
        shown.overdueFrom = invoice.dueDate;
    shown.hasPdf = invoice.pdfStoragePath.has_value();
    return shown;
}

QList<SupplierInvoice> PayablesForSuppliers::watchInvoices(state::Ref& ref) const
{
    // watch ties the caller's ref to the list, so a change in invoices brings it up to date. The
    // look-ups that use read take the list once and do not follow it.
    const QList<Invoice>& invoices = ref.watch(invoicesProvider);
    QList<SupplierInvoice> shown;
    shown.reserve(invoices.size());
    for (const Invoice& invoice : invoices) {
        if (invoice.supplierId && !invoice.supplierId->isEmpty())
            shown.append(supplierInvoiceOf(invoice));
    }
    return shown;
}

std::optional<QString> PayablesForSuppliers::invoiceOfOrder(state::ProviderContainer& container, const QString& orderId) const
{
    // The first match in list order wins if several invoices name the same order.
    for (const Invoice& invoice : container.read(invoicesProvider)) {
        if (invoice.supplierOrderId == orderId)
            return invoice.id;
    }
    return std::nullopt;
}

// This and the next two methods return an empty function, meaning that no editor is on offer.
// Callers must test the result first, as calling an empty std::function throws
// std::bad_function_call.
std::function<void(QWidget* parent)> PayablesForSuppliers::orderInvoiceEditor(state::ProviderContainer&, OrderInvoiceRequest) const
{
    return {};
}

std::function<void(QWidget* parent)> PayablesForSuppliers::invoiceEditor(state::ProviderContainer&, QString) const
{
    return {};
}

std::function<void(QWidget* parent)> PayablesForSuppliers::newInvoiceEditor(state::ProviderContainer&, StockInvoice) const
{
    return {};
}

// Uploads the PDF before creating the invoice, so that the invoice is stored with its path already
// set. A failed upload does not stop the invoice: it is added without a PDF, and pdfFailure
// carries the message back to the caller. A failed create is the reverse case: the uploaded PDF is
// removed and the error is thrown on.
QCoro::Task<ServiceInvoiceAdded> PayablesForSuppliers::addServiceInvoice(
    state::ProviderContainer& container, ServiceInvoice data, QByteArray pdf) const
{
    // A PDF of exactly the limit is accepted.
    if (pdf.size() > kMaxServiceInvoicePdfBytes)
        throw Error(QStringLiteral("The PDF is larger than 25 MB."));
    Invoice invoice = Invoice::create({.invoiceDate = data.invoiceDate,
        .supplierId = data.supplierId,
        .supplierName = data.supplierName,
        .amount = data.amount,
        .dueDate = data.dueDate,
        .expenseCategory = data.category,
        .invoiceNumber = data.invoiceNumber});
    InvoicesNotifier& invoices = container.notifier(invoicesProvider);
    // A duplicate is refused before its PDF is stored.
    QCoro::Task<> checking = invoices.refuseDuplicate(invoice);
    co_await std::move(checking);
    ServiceInvoiceAdded added;
    // Declared outside the try block because the clean-up below needs it. The path is set only
    // after an upload through this storage, so whenever there is a path, storage holds a value.
    std::optional<InvoiceStorageService> storage;
    try {
        storage = co_await resolveInvoiceStorageService(container);
        QCoro::Task<QString> uploading = storage->upload(invoice.id, pdf);
        invoice.pdfStoragePath = co_await std::move(uploading);
    } catch (...) {
        added.pdfFailure = errorMessage(std::current_exception());
    }
    // The error is kept and dealt with after the handler, since C++ does not allow co_await inside
    // a catch block and the clean-up has to await the removal.
    std::exception_ptr failed;
    try {
        QCoro::Task<> creating = invoices.create(invoice);
        co_await std::move(creating);
    } catch (...) {
        failed = std::current_exception();
    }
    if (failed) {
        // The invoice was not added: its PDF goes too.
        if (invoice.pdfStoragePath) {
            try {
                QCoro::Task<> removing = storage->remove(*invoice.pdfStoragePath);
                co_await std::move(removing);
            } catch (...) {
                // A failed removal is only recorded, so that the caller still receives the error
                // that stopped the invoice from being added.
                platform::CrashLog::record(QStringLiteral("invoice PDF left after a failed save: ") + *invoice.pdfStoragePath
                        + QStringLiteral(": ") + errorMessage(std::current_exception()),
                    QString(), QStringLiteral("service-invoice"));
            }
        }
        std::rethrow_exception(failed);
    }
    co_return added;
}

// Can be repeated with the same data: an id already stored is reported just as a fresh invoice is.
// If a different invoice turns out to be the duplicate, the result names that one instead and says
// whether it has a PDF.
QCoro::Task<StockInvoiceAdded> PayablesForSuppliers::addStockInvoice(
    state::ProviderContainer& container, StockInvoice data) const
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = container.read(invoiceRepositoryProvider);
    if (!repository)
        throw Error(QStringLiteral("No shop is set up to store the invoice in."));
    QCoro::Task<bool> checking = repository->exists(data.id);
    if (co_await std::move(checking))
        co_return StockInvoiceAdded{data.id, true, false};
    Invoice invoice = Invoice::create({.invoiceDate = data.invoiceDate,
        .supplierId = data.supplierId,
        .supplierName = data.supplierName,
        .amount = data.amount,
        .dueDate = data.dueDate,
        .invoiceNumber = data.invoiceNumber,
        .notes = data.notes});
    // Replaces the id made by Invoice::create with the caller's, which is what lets the exists
    // check above recognise a repeated call.
    invoice.id = data.id;
    InvoicesNotifier& invoices = container.notifier(invoicesProvider);
    std::optional<QString> existing;
    try {
        QCoro::Task<> creating = invoices.create(invoice);
        co_await std::move(creating);
    } catch (const DuplicateInvoiceException& e) {
        existing = e.id();
    }
    if (!existing)
        co_return StockInvoiceAdded{invoice.id, true, false};
    // Whether it holds a PDF, as stored: the list may not show it yet.
    bool hasPdf = false;
    // The id is compared as well, so that the PDF of some other matching invoice is not counted.
    if (const std::optional<Invoice> listed = invoices.findDuplicate(invoice); listed && listed->id == *existing)
        hasPdf = listed->pdfStoragePath.has_value();
    // The store is asked only when the list showed no PDF and there is a number to search by. For
    // a duplicate without a number, the list's answer stands.
    if (!hasPdf && data.invoiceNumber) {
        QCoro::Task<std::optional<Invoice>> reading = repository->getByInvoiceNumber(data.supplierId, *data.invoiceNumber);
        const std::optional<Invoice> stored = co_await std::move(reading);
        hasPdf = stored && stored->id == *existing && stored->pdfStoragePath.has_value();
    }
    co_return StockInvoiceAdded{*existing, false, hasPdf};
}

// Applies the same size limit as addServiceInvoice, before anything is handed to the notifier.
QCoro::Task<> PayablesForSuppliers::attachInvoicePdf(state::ProviderContainer& container, QString invoiceId, QByteArray pdf) const
{
    if (pdf.size() > kMaxServiceInvoicePdfBytes)
        throw Error(QStringLiteral("The PDF is larger than 25 MB."));
    co_await container.notifier(invoicesProvider).attachPdf(std::move(invoiceId), std::move(pdf));
}

// Returns false, with nothing deleted, when the invoice has any payment. Returns true once the
// invoice is gone, which includes the case where it was not stored to begin with, so a repeated
// delete also succeeds.
QCoro::Task<bool> PayablesForSuppliers::deleteStockInvoice(state::ProviderContainer& container, QString invoiceId) const
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = container.read(invoiceRepositoryProvider);
    if (!repository)
        throw Error(QStringLiteral("No shop is set up to store the invoice in."));
    QCoro::Task<QList<InvoicePayment>> reading = repository->getPayments(invoiceId);
    if (!(co_await std::move(reading)).isEmpty())
        co_return false;
    QCoro::Task<bool> checking = repository->exists(invoiceId);
    if (!co_await std::move(checking))
        co_return true;
    InvoicesNotifier& invoices = container.notifier(invoicesProvider);
    // Must be worked out before the removal, after which the list can no longer tell whether the
    // invoice was in it.
    bool listed = false;
    for (const Invoice& invoice : container.read(invoicesProvider))
        listed = listed || invoice.id == invoiceId;
    QCoro::Task<> removing = invoices.remove(invoiceId);
    co_await std::move(removing);
    if (!listed) {
        // The list did not show it yet, so its PDF is deleted here, at its own path.
        const InvoiceStorageService storage = co_await resolveInvoiceStorageService(container);
        // With no listed invoice to take pdfStoragePath from, the path is derived from the store
        // id and the invoice id.
        const QString path = InvoiceStorageService::pathFor(storage.storeId(), invoiceId);
        try {
            co_await storage.remove(path);
        } catch (...) {
            // A failure here leaves just a breadcrumb and the result stays true, because the
            // invoice itself is already deleted.
            platform::CrashLog::breadcrumb(QStringLiteral("invoice %1: no PDF removed: %2")
                                               .arg(invoiceId, errorMessage(std::current_exception())));
        }
    }
    co_return true;
}

// Looks only at the held list, so an invoice that is stored but not yet listed gives no result.
std::optional<SupplierInvoice> PayablesForSuppliers::invoiceOf(state::ProviderContainer& container, const QString& invoiceId) const
{
    for (const Invoice& invoice : container.read(invoicesProvider)) {
        if (invoice.id == invoiceId)
            return supplierInvoiceOf(invoice);
    }
    return std::nullopt;
}

} // namespace ravelin
