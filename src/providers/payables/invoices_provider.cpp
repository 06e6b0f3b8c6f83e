/*
 * Holds the live invoice list, derives balances, ordered selections and duplicate checks from it,
 * and carries changes to the store. Records arrive through the repository's watch, the unreadable
 * ones are reported, and the rest become the state that the selections, the balances and the
 * duplicate index are built from. An operation gets its repository before changing anything, so a
 * missing store id stops it early. Updating and deleting change the list first and the store
 * after, while creating, importing and PDF changes write first. Code that touches the list again
 * after a co_await checks a QPointer, as the notifier may be gone by then.
 */
#include "providers/payables/invoices_provider.h"

#include "models/payables/payment_status.h"
#include "models/stored_fields.h"
#include "platform/crash_log.h"
#include "platform/value_releaser.h"
#include "providers/payables/bank_providers.h"
#include "providers/payables/credit_card_providers.h"
#include "providers/payables/invoice_payments_provider.h"
#include "providers/payables/invoice_pdf_storage.h"
#include "providers/payables/payables_repositories.h"
#include "providers/value_releaser_provider.h"
#include "providers/work_claims.h"
#include "repositories/payables/firestore_bank_repository.h"
#include "repositories/payables/firestore_credit_card_repository.h"
#include "repositories/payables/invoice_storage_service.h"
#include "utils/pence.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace ravelin {

// The releaser is read, not watched, so a change of it does not rebuild the notifier and its list.
const state::NotifierProvider<InvoicesNotifier> invoicesProvider(QStringLiteral("invoicesProvider"),
    [](state::Ref& ref) { return std::make_unique<InvoicesNotifier>(ref.read(valueReleaserProvider)); });

// A recorded balance wins over the status of the invoice passed in, which may be a copy from
// another moment. The amount serves as fallback for an open invoice the balances do not cover yet.
qint64 OpenBalances::owedOn(const Invoice& invoice) const
{
    const auto held = owedPence.constFind(invoice.id);
    if (held != owedPence.cend())
        return *held;
    return isOpen(invoice.status) ? pence::fromPounds(invoice.invoiceAmount) : 0;
}

// Watching the list and each part-paid invoice's payments makes the balances follow both. Only
// part-paid invoices have their payments watched; the other open ones count at their full amount
// without a read.
const state::Provider<OpenBalances> openBalancesProvider(QStringLiteral("openBalancesProvider"), [](state::Ref& ref) {
    OpenBalances balances;
    for (const Invoice& invoice : ref.watch(invoicesProvider)) {
        if (!isOpen(invoice.status))
            continue;
        qint64 owed = pence::fromPounds(invoice.invoiceAmount);
        if (invoice.status == InvoiceStatus::partiallyPaid) {
            const state::AsyncValue<QList<InvoicePayment>> payments = ref.watch(invoicePaymentsProvider(invoice.id));
            // An invoice of £100.00 with £30.00 of payments gives 10000 - 3000 = 7000. With no
            // payments value yet it stays at 10000 and raises unread, so a reader can tell that
            // the figures are provisional.
            if (payments.hasValue())
                owed = pence::add(owed, -paidPenceOf(*payments.value()));
            else
                ++balances.unread;
        }
        balances.owedPence.insert(invoice.id, owed);
    }
    return balances;
});

namespace {

const QString kUnreadableSource = QStringLiteral("FIRESTORE invoices: the invoice %1 is left out: %2");

enum class Order { ascending, descending };

// The records of the list that pass, ordered by a key worked out once per record, ties
// in list order.
template <typename Keep, typename Key>
InvoiceSelection sortedBy(const QList<Invoice>& items, Keep keep, Key key, Order order)
{
    // Pairs of key and list position are sorted in place of the invoices, so no record is copied
    // or moved.
    std::vector<std::pair<qint64, qsizetype>> kept;
    kept.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (keep(items[i]))
            kept.emplace_back(key(items[i]), i);
    }
    // Each direction has its own strict comparison. Sorting upwards and then reversing would also
    // reverse the ties, which must stay in list order.
    if (order == Order::ascending)
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    else
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<qsizetype> positions;
    positions.reserve(kept.size());
    for (const auto& [_, position] : kept)
        positions.push_back(position);
    // The positions mean something only against this very list, so the selection is given both
    // together.
    return InvoiceSelection(items, std::move(positions));
}

// Earliest due date first, an invoice without one as if due after every other.
qint64 dueKey(const Invoice& invoice)
{
    // The largest value puts undated invoices last only in an ascending sort; in a descending one
    // they would come first.
    return invoice.dueDate ? invoice.dueDate->toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
}

// When it was paid, or its invoice date where no paid date is recorded.
qint64 paidKey(const Invoice& invoice)
{
    // An invoice dated 1 March and paid on 20 March sorts by 20 March; with no paid date it sorts
    // by 1 March.
    return (invoice.paidAt ? *invoice.paidAt : invoice.invoiceDate).toMSecsSinceEpoch();
}

// Whatever is not a supplier invoice is treated as an expense receipt by the selections below, so
// a new invoice type would show up among the expenses.
bool isSupplierInvoice(const Invoice& invoice) { return invoice.invoiceType == InvoiceType::supplierInvoice; }

QString listedDuplicateMessage(const Invoice& invoice, const Invoice& listed)
{
    return QStringLiteral("Invoice ") + invoice.invoiceNumber.value_or(QString()) + QStringLiteral(" from ")
        + invoice.supplierName + QStringLiteral(" already exists (") + stored::enumName(listed.status, kInvoiceStatusNames)
        + QStringLiteral(").");
}

// Gives no status, unlike the message for a listed duplicate: it also serves a refused claim,
// where only the id of the other invoice is known.
QString storedDuplicateMessage(const Invoice& invoice)
{
    return QStringLiteral("Invoice ") + invoice.invoiceNumber.value_or(QString()) + QStringLiteral(" from ")
        + invoice.supplierName + QStringLiteral(" already exists.");
}

const QString kClaimLogSource = QStringLiteral("work claims");

// Adding the supplier invoice of that duplicate key (utils/payables/duplicate_key.h).
WorkIdentity invoiceCreationWork(const QString& duplicateKey, const Invoice& invoice)
{
    // The duplicate key is what makes two devices meet on the same work. The invoice's id is left
    // out of it, as each device gives its own invoice a different one; the last text only
    // describes the work.
    return {QStringLiteral("invoiceCreate"), {duplicateKey},
        QStringLiteral("Adding invoice ") + invoice.invoiceNumber.value_or(QString()) + QStringLiteral(" from ")
            + invoice.supplierName};
}

} // namespace

InvoicesNotifier::InvoicesNotifier(std::shared_ptr<platform::ValueReleaser> releaser)
    : StoreLiveListNotifier(invoiceRepositoryProvider), releaser_(std::move(releaser)),
      unreadable_(std::make_shared<repository::UnreadableLog>(kUnreadableSource))
{
}

platform::ListenerRegistration InvoicesNotifier::watch(const FirestoreInvoiceRepository& repository,
    std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const
{
    // The callback holds the log itself and not the notifier, so reporting does not depend on the
    // notifier being alive.
    return repository.watchReadable(
        [unreadable = unreadable_, onItems = std::move(onItems)](repository::ReadableList<Invoice> list) {
            unreadable->report(list.unreadable);
            onItems(std::move(list.records));
        },
        std::move(onError));
}

void InvoicesNotifier::reportError(const QString& message) const
{
    platform::CrashLog::breadcrumb(QStringLiteral("FIRESTORE invoices stream error: ") + message);
}

std::shared_ptr<FirestoreInvoiceRepository> InvoicesNotifier::currentRepository() const
{
    // Read afresh: the list's own build may be pending after a change of the sign-in
    // state that nothing has read since.
    std::shared_ptr<FirestoreInvoiceRepository> repository = container().read(invoiceRepositoryProvider);
    // An empty store id means there is no store to write to. Throwing here, before an operation
    // changes the list, keeps the list from showing a change that could not be saved.
    if (repository->storeId().isEmpty())
        throw Error(FirestoreRepository::kNoStoreError);
    return repository;
}

InvoiceSelection InvoicesNotifier::outstanding() const
{
    return sortedBy(
        state(), [](const Invoice& i) { return isSupplierInvoice(i) && isOpen(i.status); }, dueKey, Order::ascending);
}

qint64 InvoicesNotifier::totalOutstanding() const
{
    // The balances are read once, ahead of the loop, so that all invoices are added up from one
    // snapshot. They include expense receipts too, which the loop passes over. Two supplier
    // invoices owing 10000 and 7000 give 17000.
    const OpenBalances balances = container().read(openBalancesProvider);
    qint64 total = 0;
    for (const Invoice& invoice : state()) {
        if (isSupplierInvoice(invoice) && isOpen(invoice.status))
            total = pence::add(total, balances.owedOn(invoice));
    }
    return total;
}

InvoiceSelection InvoicesNotifier::overdue(const QDateTime& now) const
{
    // The caller's one instant is used for every invoice, so the result does not shift while the
    // list is being gone through.
    return sortedBy(
        state(), [&](const Invoice& i) { return isSupplierInvoice(i) && i.isOverdue(now); }, dueKey, Order::ascending);
}

InvoiceSelection InvoicesNotifier::paid() const
{
    return sortedBy(
        state(), [](const Invoice& i) { return isSupplierInvoice(i) && i.status == InvoiceStatus::paid; }, paidKey,
        Order::descending);
}

InvoiceSelection InvoicesNotifier::expenseOutstanding() const
{
    // Takes every status but paid, where the supplier list asks isOpen. Together with expensePaid
    // it therefore covers each expense receipt exactly once.
    return sortedBy(
        state(), [](const Invoice& i) { return !isSupplierInvoice(i) && i.status != InvoiceStatus::paid; }, dueKey,
        Order::ascending);
}

InvoiceSelection InvoicesNotifier::expensePaid() const
{
    return sortedBy(
        state(), [](const Invoice& i) { return !isSupplierInvoice(i) && i.status == InvoiceStatus::paid; }, paidKey,
        Order::descending);
}

// Built on first use and again after the list has changed. The reference given back holds only
// until a later call finds a changed list and replaces the index, so do not keep it across a
// change of state.
const DuplicateIndex& InvoicesNotifier::duplicateIndex() const
{
    // The index is kept while the list it was built from is the state: holding that
    // list keeps its storage from being reused, so the same storage is the same list.
    if (duplicates_ && duplicates_->invoices().constData() == state().constData()
        && duplicates_->invoices().size() == state().size())
        return *duplicates_;
    // The list indexed before is often its last holder: it is let go off the window.
    if (duplicates_)
        releaser_->release(std::move(duplicates_));
    // The index is built from the state itself, sharing its storage; the comparison of storage
    // above depends on that.
    duplicates_ = std::make_shared<DuplicateIndex>(state());
    return *duplicates_;
}

std::optional<Invoice> InvoicesNotifier::findDuplicate(const Invoice& invoice) const
{
    // Gives a copy of the match, so the result outlives a rebuild of the index.
    return duplicateIndex().findDuplicate(invoice);
}

QCoro::Task<> InvoicesNotifier::refuseDuplicate(Invoice invoice)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // The list is asked first: it needs no read of the store, and the match it gives has a status
    // to show in the message.
    if (const std::optional<Invoice> listed = findDuplicate(invoice))
        throw DuplicateInvoiceException(listedDuplicateMessage(invoice, *listed), listed->id);
    // Without a duplicate key there is nothing to compare, and without a supplier id the store
    // cannot be queried, so the list's answer stands. The key also has to be there before the
    // number is dereferenced below.
    if (!duplicateKeyOf(invoice) || !invoice.supplierId)
        co_return;
    const std::optional<Invoice> stored = co_await repository->getByInvoiceNumber(*invoice.supplierId, *invoice.invoiceNumber);
    // A stored invoice of the same id is this invoice itself, so adding it again after an unclear
    // failure is not refused as its own duplicate.
    if (stored && stored->id != invoice.id)
        throw DuplicateInvoiceException(storedDuplicateMessage(invoice), stored->id);
}

QCoro::Task<> InvoicesNotifier::create(Invoice invoice)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const std::optional<QString> key = duplicateKeyOf(invoice);
    // An invoice without a duplicate key cannot clash with another, so it is written with neither
    // claim nor check.
    if (!key) {
        co_await repository->create(invoice);
    } else {
        // The supplier and number are claimed before anything is read: of two devices
        // adding the same invoice at once one makes it, the other is refused as a
        // duplicate of the one being made. Under the claim the list and the store tell
        // of an invoice made before, which no claim names. The claim is let go, not
        // completed, once the create has ended, marked as having reached the store: the
        // invoice may be deleted or renumbered later, so the next device adding that
        // number takes the claim over and looks for the invoice first.
        WorkClaims claims(container());
        // The claim is taken in the name of the invoice's own id. When another device holds it,
        // the holder's operation id is therefore the id of the invoice being made there, which the
        // exception passes on.
        ClaimTaken taken;
        try {
            taken = co_await claims.take(invoiceCreationWork(*key, invoice), invoice.id);
        } catch (const WorkClaimRefused& e) {
            throw DuplicateInvoiceException(storedDuplicateMessage(invoice), e.holder().operationId);
        }
        // Set just before the write starts, not after it succeeds: a write that reports failure
        // may still have reached the store. A refusal by the duplicate check leaves it false.
        bool written = false;
        // C++ allows no co_await inside a catch block, so the failure is kept here until the claim
        // has been released and is rethrown after that.
        std::exception_ptr failure;
        try {
            QCoro::Task<> checking = refuseDuplicate(invoice);
            co_await std::move(checking);
            written = true;
            co_await repository->create(invoice);
        } catch (...) {
            failure = std::current_exception();
        }
        // A failed release is only logged. Passing it on would report a stored invoice as failed,
        // or hide the real failure of the create.
        try {
            co_await claims.release(taken.key, invoice.id, written);
        } catch (const std::exception& e) {
            // Left held, the claim goes stale and is taken over.
            platform::CrashLog::record(
                QStringLiteral("The claim of a new invoice could not be let go: ") + errorMessage(e), QString(), kClaimLogSource);
        }
        // Rethrown ahead of the list change below, so an invoice that was refused or failed to
        // write is not added to the list.
        if (failure)
            std::rethrow_exception(failure);
    }
    if (!self)
        co_return;
    // The state is read now, not before the writes, so deliveries that arrived meanwhile are kept.
    // One of them may already hold this invoice, hence the removal by id before the append.
    Items items = state();
    items.removeIf([&](const Invoice& held) { return held.id == invoice.id; });
    items.append(invoice);
    replaceList(std::move(items));
}

QCoro::Task<> InvoicesNotifier::update(Invoice invoice)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // A copy that shares storage until it is changed. Changing it detaches it, so the state keeps
    // its old storage and the duplicate index sees the replaced list as a different one.
    Items items = state();
    const auto held = std::find_if(items.begin(), items.end(), [&](const Invoice& i) { return i.id == invoice.id; });
    if (held != items.end()) {
        *held = invoice;
        replaceList(std::move(items));
    }
    // The invoice is moved only here, as the search and the list above still needed it.
    co_await repository->update(std::move(invoice));
}

QCoro::Task<> InvoicesNotifier::attachPdf(QString invoiceId, QByteArray pdf)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    const InvoiceStorageService storage = co_await resolveInvoiceStorageService(container());
    // Uploaded before the path is recorded, so a failed upload leaves the invoice naming whatever
    // it named before.
    const QString path = co_await storage.upload(invoiceId, std::move(pdf));
    co_await repository->updatePdfPath(invoiceId, path);
    if (!self)
        co_return;
    // Read after the upload, which can take a while; a copy from before it would undo changes
    // delivered in between.
    Items items = state();
    for (Invoice& invoice : items) {
        if (invoice.id == invoiceId)
            invoice.pdfStoragePath = path;
    }
    replaceList(std::move(items));
}

bool InvoicesNotifier::ownsPdf(const Invoice& invoice)
{
    // No path or a web address is an ordinary case and passes without a trace. The prefix matches
    // both http and https.
    if (!invoice.pdfStoragePath || invoice.pdfStoragePath->startsWith(QLatin1String("http")))
        return false;
    // The path must belong to this very invoice, so that deleting one invoice cannot take away the
    // PDF of another. A path that fails this is left alone and noted in the log.
    if (InvoiceStorageService::isPdfPathOf(*invoice.pdfStoragePath, invoice.id))
        return true;
    platform::CrashLog::breadcrumb(QStringLiteral("invoice %1: its PDF path %2 is no PDF of its own, so it is left in storage")
                                       .arg(invoice.id, *invoice.pdfStoragePath));
    return false;
}

namespace {

// Clears the ledger lines the deleted payments were matched to and reloads the ledgers
// that changed, the bank's first.
QCoro::Task<> clearLedgerLines(state::ProviderContainer& container, PaymentLedgerLines lines)
{
    // With no lines there is neither a write nor a reload. Each ledger is reloaded only after its
    // lines are cleared, so that it picks up the cleared state.
    if (!lines.bankLineIds.isEmpty()) {
        const std::shared_ptr<FirestoreBankRepository> bank = container.read(bankRepositoryProvider);
        co_await bank->batchClearLedgerMatchedInvoices(lines.bankLineIds);
        co_await container.notifier(bankLedgerProvider).reload();
    }
    if (!lines.cardLineIds.isEmpty()) {
        const std::shared_ptr<FirestoreCreditCardRepository> cards = container.read(creditCardRepositoryProvider);
        co_await cards->batchClearLedgerMatchedInvoices(lines.cardLineIds);
        co_await container.notifier(creditCardLedgerProvider).reload();
    }
}

} // namespace

QCoro::Task<> InvoicesNotifier::remove(QString invoiceId)
{
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // Taken while the notifier is certainly there. The steps after the first co_await use this
    // reference and local copies, not the notifier's members.
    state::ProviderContainer& container = this->container();
    // Copied before the list drops the invoice, since its PDF path is needed at the very end.
    std::optional<Invoice> listed;
    Items items = state();
    for (const Invoice& invoice : items) {
        if (invoice.id == invoiceId)
            listed = invoice;
    }
    items.removeIf([&](const Invoice& invoice) { return invoice.id == invoiceId; });
    replaceList(std::move(items));
    // The delete gives back the ledger lines its payments were matched to; once the payments are
    // gone this result is what tells which lines to clear.
    const PaymentLedgerLines lines = co_await repository->remove(invoiceId);
    co_await clearLedgerLines(container, lines);
    // For an invoice the list did not hold, no path is known, so no PDF is deleted.
    if (!listed || !ownsPdf(*listed))
        co_return;
    const InvoiceStorageService storage = co_await resolveInvoiceStorageService(container);
    co_await storage.remove(*listed->pdfStoragePath);
}

QCoro::Task<> InvoicesNotifier::deleteSelected(QSet<QString> invoiceIds)
{
    if (invoiceIds.isEmpty())
        co_return;
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    state::ProviderContainer& container = this->container();
    // Paths are gathered now, as the invoices are gone from the list by the time their PDFs are
    // deleted.
    QStringList pdfPaths;
    QStringList ids;
    QSet<QString> listed;
    Items items = state();
    for (const Invoice& invoice : items) {
        if (!invoiceIds.contains(invoice.id))
            continue;
        ids.append(invoice.id);
        listed.insert(invoice.id);
        if (ownsPdf(invoice))
            pdfPaths.append(*invoice.pdfStoragePath);
    }
    // Ids the list does not hold are deleted from the store all the same.
    for (const QString& id : invoiceIds) {
        // For a selection of A, B and C where the list holds only A and C, the ids become A, C and
        // then B. B has no PDF path to delete.
        if (!listed.contains(id))
            ids.append(id);
    }
    items.removeIf([&](const Invoice& invoice) { return invoiceIds.contains(invoice.id); });
    replaceList(std::move(items));
    const PaymentLedgerLines lines = co_await repository->deleteAll(ids);
    co_await clearLedgerLines(container, lines);
    // Skips resolving the storage service when there is nothing to delete from it.
    if (pdfPaths.isEmpty())
        co_return;
    const InvoiceStorageService storage = co_await resolveInvoiceStorageService(container);
    for (const QString& path : pdfPaths)
        co_await storage.remove(path);
}

QCoro::Task<QList<Invoice>> InvoicesNotifier::bulkImport(QList<InvoiceImportEntry> entries, QList<LedgerInvoiceLink> bankLinks)
{
    QPointer self(this);
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    state::ProviderContainer& container = this->container();
    QList<InvoiceImportEntry> accepted;
    QList<Invoice> skipped;
    QSet<QString> acceptedKeys;
    QSet<QString> acceptedIds;
    for (InvoiceImportEntry& entry : entries) {
        // With entries keyed K1, K1 and one without a key, the first is accepted, the second
        // skipped and the third accepted. Entries without a key are not compared at all.
        const std::optional<QString> key = duplicateKeyOf(entry.invoice);
        if (key && (acceptedKeys.contains(*key) || findDuplicate(entry.invoice))) {
            skipped.append(entry.invoice);
            continue;
        }
        if (key)
            acceptedKeys.insert(*key);
        // The id has to be noted before the next line moves the entry away.
        acceptedIds.insert(entry.invoice.id);
        accepted.append(std::move(entry));
    }
    if (!accepted.isEmpty())
        co_await repository->batchCreateWithPayments(accepted);
    // The list is read back even when every entry was skipped, and replaced as a whole, so it
    // shows what the store holds without waiting for the watch.
    repository::ReadableList<Invoice> stored = co_await repository->getReadable();
    unreadable_->report(stored.unreadable);
    if (self)
        self->replaceList(std::move(stored.records));
    // Links to skipped invoices are dropped, as those invoices were not written and a ledger line
    // must not point at them. The matching follows the batch write, so the invoices exist before
    // any line names them.
    bankLinks.removeIf([&](const LedgerInvoiceLink& link) { return !acceptedIds.contains(link.invoiceId); });
    if (!bankLinks.isEmpty()) {
        const std::shared_ptr<FirestoreBankRepository> bank = container.read(bankRepositoryProvider);
        co_await bank->batchUpdateLedgerMatchedInvoice(bankLinks);
        co_await container.notifier(bankLedgerProvider).reload();
    }
    co_return skipped;
}

QCoro::Task<> InvoicesNotifier::removePdf(QString invoiceId)
{
    QPointer self(this);
    const auto listed = std::find_if(state().cbegin(), state().cend(), [&](const Invoice& i) { return i.id == invoiceId; });
    if (listed == state().cend() || !listed->pdfStoragePath)
        co_return;
    // A copy, because the iterator points into the list's storage, which may be replaced during
    // the writes below.
    const Invoice invoice = *listed;
    state::ProviderContainer& container = this->container();
    const std::shared_ptr<FirestoreInvoiceRepository> repository = currentRepository();
    // The invoice stops naming the PDF first: were the object deleted first and this
    // write then failed, the invoice would name a PDF that is gone for good.
    co_await repository->updatePdfPath(invoiceId, std::nullopt);
    // The path is cleared from the list only once the document's write has succeeded. If the
    // notifier is gone, the list is passed over but the PDF is still deleted.
    if (self) {
        Items items = self->state();
        for (Invoice& held : items) {
            if (held.id == invoiceId)
                held.pdfStoragePath.reset();
        }
        self->replaceList(std::move(items));
    }
    // The invoice has lost its path by now even when the PDF is not its own; only the deletion is
    // skipped.
    if (!ownsPdf(invoice))
        co_return;
    // The removal is done once the invoice no longer names the object; an object that
    // cannot be deleted is left behind, named for whoever tidies the storage.
    try {
        // Resolving the storage service is inside the try as well, so a failure there also counts
        // as a PDF left behind and does not fail the removal.
        const InvoiceStorageService storage = co_await resolveInvoiceStorageService(container);
        co_await storage.remove(*invoice.pdfStoragePath);
    } catch (const std::exception& e) {
        platform::CrashLog::breadcrumb(QStringLiteral("invoice %1: its removed PDF %2 could not be deleted and is left in "
                                                      "storage: %3")
                                           .arg(invoice.id, *invoice.pdfStoragePath, errorMessage(e)));
    }
}

} // namespace ravelin
