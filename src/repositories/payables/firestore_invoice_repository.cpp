/*
 * Reads and writes invoices and the payments stored beneath each one. Simple changes go straight
 * to the store, while changes spanning several documents are built as WriteBuilders, closures that
 * each add one write to a batch. Where an invoice and its payments change together, their writes
 * form one Group per invoice, and commitGroups takes all the groups in one call. Deleting reads
 * the payments first, both to delete them too and to tell the caller which bank and card ledger
 * lines they named. This class does not clear those ledger lines itself.
 */
#include "repositories/payables/firestore_invoice_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "repositories/changed_fields.h"
#include "repositories/record_reads.h"

#include <algorithm>
#include <vector>

namespace ravelin {

namespace {

using Group = QList<platform::WriteBuilder>;

// How many invoices' payments are read at once when several are deleted.
constexpr qsizetype kReadsAtOnce = 25;

// The closure owns its path and data, so it can run after the caller's values are gone. It is not
// mutable, so running it leaves both unchanged and it can be run again for another batch.
platform::WriteBuilder setting(QString path, QVariantMap data)
{
    return [path = std::move(path), data = std::move(data)](platform::WriteBatch& batch) { batch.set(path, data); };
}

// Unlike a set, a create is refused when the document already exists, so a stored payment is not
// overwritten.
platform::WriteBuilder creating(QString path, QVariantMap data)
{
    return [path = std::move(path), data = std::move(data)](platform::WriteBatch& batch) { batch.create(path, data); };
}

// An update changes only the named fields and fails when the document does not exist. It is also
// the form that can carry the delete markers from textOrRemoved and statusFields.
platform::WriteBuilder updating(QString path, QVariantMap fields)
{
    return [path = std::move(path), fields = std::move(fields)](platform::WriteBatch& batch) { batch.update(path, fields); };
}

platform::WriteBuilder deleting(QString path)
{
    return [path = std::move(path)](platform::WriteBatch& batch) { batch.remove(path); };
}

// No value becomes a delete marker, so the field disappears instead of being stored as null. An
// empty string that is set counts as a value and is written.
QVariant textOrRemoved(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : platform::FieldValue::deleteField();
}

// An invoice's deletes, its payments first, and the ledger lines they were matched to.
struct InvoiceDeletes {
    // For an invoice with three payments this holds four writes: three payment deletes, then the
    // invoice's.
    Group writes;
    PaymentLedgerLines lines;
};

// Reads the payment documents as they are stored, so that one that is not a readable
// payment still goes with its invoice.
QCoro::Task<InvoiceDeletes> deletesOf(std::shared_ptr<platform::DocumentStore> store, QString invoicePath, QString paymentsPath)
{
    // Deleting a Firestore document leaves its sub-collections in place, so each payment has to be
    // found here and deleted by its own path.
    const platform::QuerySnapshot payments = co_await store->get(platform::Query(std::move(paymentsPath)));
    InvoiceDeletes deletes;
    for (const platform::DocumentSnapshot& payment : payments.documents) {
        const QVariant bank = payment.data.value(InvoicePayment::kBankTransactionId);
        // Only text counts as a link; a missing or null field is skipped. A payment may add to
        // both lists, and a line named by two payments is listed twice.
        if (bank.typeId() == QMetaType::QString)
            deletes.lines.bankLineIds.append(bank.toString());
        const QVariant card = payment.data.value(InvoicePayment::kCcTransactionId);
        if (card.typeId() == QMetaType::QString)
            deletes.lines.cardLineIds.append(card.toString());
        deletes.writes.append(deleting(payment.path));
    }
    deletes.writes.append(deleting(std::move(invoicePath)));
    co_return deletes;
}

// Both fields are always present. Without a paid date the stored one is removed, so an invoice
// that goes back to unpaid does not keep its old date.
QVariantMap statusFields(const PaymentStatus& status)
{
    return {{Invoice::kStatus, stored::enumName(status.status, kInvoiceStatusNames)},
        {Invoice::kPaidAt, status.paidAt ? QVariant(stored::isoTextAsHeld(*status.paidAt)) : platform::FieldValue::deleteField()}};
}

} // namespace

platform::Query FirestoreInvoiceRepository::numberQuery(const QString& supplierId, const QString& invoiceNumber) const
{
    // Both filters must match, since an invoice number is looked up within one supplier. The limit
    // means the caller gets at most one invoice even if several share the number.
    return platform::Query(collection(kCollection))
        .where(Invoice::kSupplierId, platform::Query::Op::Equal, supplierId)
        .where(Invoice::kInvoiceNumber, platform::Query::Op::Equal, invoiceNumber)
        .limit(1);
}

platform::Query FirestoreInvoiceRepository::paymentsByDateQuery(const QString& invoiceId) const
{
    return platform::Query(paymentsPath(invoiceId))
        .orderBy(InvoicePayment::kPaymentDate, platform::Query::Direction::Descending);
}

QCoro::Task<std::optional<Invoice>> FirestoreInvoiceRepository::getByInvoiceNumber(
    QString supplierId, QString invoiceNumber) const
{
    const QList<Invoice> found = co_await repository::readAll<Invoice>(storeHandle(), numberQuery(supplierId, invoiceNumber));
    if (found.isEmpty())
        co_return std::nullopt;
    co_return found.first();
}

QCoro::Task<> FirestoreInvoiceRepository::create(Invoice invoice) const
{
    co_await save(std::move(invoice));
}

QCoro::Task<> FirestoreInvoiceRepository::update(Invoice invoice) const
{
    // An update leaves unnamed fields alone, so a due or paid date that was cleared has to be
    // named with a delete marker; otherwise the stored date could survive the edit.
    QVariantMap fields = invoice.toMap();
    if (!invoice.dueDate)
        fields.insert(Invoice::kDueDate, platform::FieldValue::deleteField());
    if (!invoice.paidAt)
        fields.insert(Invoice::kPaidAt, platform::FieldValue::deleteField());
    const auto documents = storeForWrite();
    co_await documents->update(invoicePath(invoice.id), std::move(fields));
}

QCoro::Task<> FirestoreInvoiceRepository::updateChanged(Invoice before, Invoice after) const
{
    // Only the differences are written, so a field changed elsewhere in the meantime is kept
    // unless this edit changed it too. Both arguments must describe the same invoice, because the
    // path is taken from the second one alone.
    QVariantMap fields = repository::changedFields(before.toMap(), after.toMap());
    if (fields.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    co_await documents->update(invoicePath(after.id), std::move(fields));
}

QCoro::Task<> FirestoreInvoiceRepository::updateStatus(QString invoiceId, PaymentStatus status) const
{
    const auto documents = storeForWrite();
    co_await documents->update(invoicePath(invoiceId), statusFields(status));
}

QCoro::Task<> FirestoreInvoiceRepository::batchUpdateStatus(QList<std::pair<QString, PaymentStatus>> statuses) const
{
    if (statuses.isEmpty())
        co_return;
    QList<platform::WriteBuilder> writes;
    writes.reserve(statuses.size());
    for (const auto& [invoiceId, status] : statuses)
        writes.append(updating(invoicePath(invoiceId), statusFields(status)));
    // Each invoice needs just one write here, so nothing has to be kept together and plain batches
    // do instead of groups.
    co_await commitBatches(std::move(writes));
}

QCoro::Task<bool> FirestoreInvoiceRepository::exists(QString invoiceId) const
{
    // The document is not parsed, so an invoice that cannot be read as a record still counts as
    // existing.
    const platform::DocumentSnapshot stored = co_await storeHandle()->get(invoicePath(invoiceId));
    co_return stored.exists;
}

QCoro::Task<std::optional<Invoice>> FirestoreInvoiceRepository::getInvoice(QString invoiceId) const
{
    return repository::readOne<Invoice>(storeHandle(), invoicePath(invoiceId));
}

QCoro::Task<> FirestoreInvoiceRepository::updatePdfPath(QString invoiceId, std::optional<QString> path) const
{
    QVariantMap fields{{Invoice::kPdfStoragePath, textOrRemoved(path)}};
    const auto documents = storeForWrite();
    co_await documents->update(invoicePath(invoiceId), std::move(fields));
}

QCoro::Task<> FirestoreInvoiceRepository::updateBankLinked(QString invoiceId, bool linked) const
{
    // Unlinking removes the field rather than storing false.
    QVariantMap fields{{Invoice::kBankLinked, linked ? QVariant(true) : platform::FieldValue::deleteField()}};
    const auto documents = storeForWrite();
    co_await documents->update(invoicePath(invoiceId), std::move(fields));
}

QCoro::Task<PaymentLedgerLines> FirestoreInvoiceRepository::remove(QString invoiceId) const
{
    // Checked before the read, so payments are not fetched for a delete that could not be written.
    requireStoreForWrite();
    InvoiceDeletes deletes = co_await deletesOf(storeHandle(), invoicePath(invoiceId), paymentsPath(invoiceId));
    QList<Group> groups{std::move(deletes.writes)};
    co_await commitGroups(std::move(groups));
    // Reached only after the commit has finished. If it throws, the caller gets no lines and so
    // has no list from which to clear links of payments that may still be stored.
    co_return deletes.lines;
}

QCoro::Task<PaymentLedgerLines> FirestoreInvoiceRepository::deleteAll(QStringList invoiceIds) const
{
    if (invoiceIds.isEmpty())
        co_return PaymentLedgerLines();
    requireStoreForWrite();
    QList<Group> groups;
    groups.reserve(invoiceIds.size());
    PaymentLedgerLines lines;
    // Every payment is read before anything is written, a few invoices' reads under way
    // at once so that each does not wait for the one before; taken in the order given.
    for (qsizetype at = 0; at < invoiceIds.size(); at += kReadsAtOnce) {
        // QCoro tasks start running when called, so filling this vector puts the reads under way
        // and the loop below only collects them. With 60 invoices the rounds start at 0, 25 and 50
        // and read 25, 25 and 10. A task can be moved but not copied, which a std::vector allows.
        std::vector<QCoro::Task<InvoiceDeletes>> reading;
        for (qsizetype i = at; i < std::min(at + kReadsAtOnce, invoiceIds.size()); ++i)
            reading.push_back(deletesOf(storeHandle(), invoicePath(invoiceIds[i]), paymentsPath(invoiceIds[i])));
        for (QCoro::Task<InvoiceDeletes>& read : reading) {
            // A read that throws ends the call here, before any write, so no invoice of the list
            // is deleted.
            InvoiceDeletes deletes = co_await std::move(read);
            groups.append(std::move(deletes.writes));
            lines.bankLineIds += deletes.lines.bankLineIds;
            lines.cardLineIds += deletes.lines.cardLineIds;
        }
    }
    co_await commitGroups(std::move(groups));
    co_return lines;
}

QCoro::Task<> FirestoreInvoiceRepository::addPayment(QString invoiceId, InvoicePayment payment) const
{
    const auto documents = storeForWrite();
    // A set replaces a payment already stored under this id; createPayment refuses that case
    // instead.
    co_await documents->set(paymentPath(invoiceId, payment.id), payment.toMap());
}

QCoro::Task<> FirestoreInvoiceRepository::createPayment(QString invoiceId, InvoicePayment payment) const
{
    const auto documents = storeForWrite();
    co_await documents->create(paymentPath(invoiceId, payment.id), payment.toMap());
}

QCoro::Task<> FirestoreInvoiceRepository::createPaymentWith(
    QString invoiceId, InvoicePayment payment, QList<platform::WriteBuilder> alongside) const
{
    // The payment goes first in the batch, ahead of the caller's writes, and as a create it is
    // refused if its id is already taken.
    alongside.prepend([path = paymentPath(invoiceId, payment.id), data = payment.toMap()](platform::WriteBatch& batch) {
        batch.create(path, data);
    });
    // The payment and the other writes have to fit in one batch to land together. The count is
    // taken after the prepend, so at most kMaxWrites - 1 other writes pass; the message subtracts
    // the payment again.
    if (alongside.size() > platform::WriteBatch::kMaxWrites)
        throw Error(QStringLiteral("A payment cannot be written with %1 other writes in one batch.").arg(alongside.size() - 1));
    co_await commitBatches(std::move(alongside));
}

QCoro::Task<QList<InvoicePayment>> FirestoreInvoiceRepository::getPayments(QString invoiceId) const
{
    // No order is requested, so callers that need the latest payment first must sort the list;
    // watchPayments orders its query by date.
    return repository::readAll<InvoicePayment>(storeHandle(), platform::Query(paymentsPath(invoiceId)));
}

QCoro::Task<QHash<QString, QList<InvoicePayment>>> FirestoreInvoiceRepository::getPaymentsOf(QStringList invoiceIds) const
{
    QHash<QString, QList<InvoicePayment>> payments;
    payments.reserve(invoiceIds.size());
    for (qsizetype at = 0; at < invoiceIds.size(); at += kReadsAtOnce) {
        // Each task is kept with its invoice id so that its result lands under the right key. The
        // reads overlap as in deleteAll.
        std::vector<std::pair<QString, QCoro::Task<QList<InvoicePayment>>>> reading;
        for (qsizetype i = at; i < std::min(at + kReadsAtOnce, invoiceIds.size()); ++i)
            reading.emplace_back(invoiceIds[i], getPayments(invoiceIds[i]));
        // Every id asked for gets an entry, with an empty list when it has no payments. An id
        // given twice is read twice but held once.
        for (auto& [invoiceId, read] : reading)
            payments.insert(invoiceId, co_await std::move(read));
    }
    co_return payments;
}

platform::ListenerRegistration FirestoreInvoiceRepository::watchPayments(QString invoiceId,
    std::function<void(QList<InvoicePayment>)> onPayments, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenAll<InvoicePayment>(
        store(), paymentsByDateQuery(invoiceId), std::move(onPayments), std::move(onError));
}

QCoro::Task<> FirestoreInvoiceRepository::deletePayment(QString invoiceId, QString paymentId) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(paymentPath(invoiceId, paymentId));
}

QCoro::Task<> FirestoreInvoiceRepository::updatePaymentBankLink(QString invoiceId, QString paymentId, QString bankLineId) const
{
    // Only the payment's side of the link is written. The invoice's bank-linked mark is separate
    // and is set through updateBankLinked.
    QVariantMap fields{{InvoicePayment::kBankTransactionId, bankLineId}};
    const auto documents = storeForWrite();
    co_await documents->update(paymentPath(invoiceId, paymentId), std::move(fields));
}

QCoro::Task<> FirestoreInvoiceRepository::updatePaymentCCLink(QString invoiceId, QString paymentId, QString cardLineId) const
{
    QVariantMap fields{{InvoicePayment::kCcTransactionId, cardLineId}};
    const auto documents = storeForWrite();
    co_await documents->update(paymentPath(invoiceId, paymentId), std::move(fields));
}

QCoro::Task<> FirestoreInvoiceRepository::clearPaymentBankLink(QString invoiceId, QString paymentId) const
{
    // Once the field is gone, a later delete of the invoice no longer reports this bank line among
    // those its payments named.
    QVariantMap fields{{InvoicePayment::kBankTransactionId, platform::FieldValue::deleteField()}};
    const auto documents = storeForWrite();
    co_await documents->update(paymentPath(invoiceId, paymentId), std::move(fields));
}

QCoro::Task<> FirestoreInvoiceRepository::clearPaymentCCLink(QString invoiceId, QString paymentId) const
{
    QVariantMap fields{{InvoicePayment::kCcTransactionId, platform::FieldValue::deleteField()}};
    const auto documents = storeForWrite();
    co_await documents->update(paymentPath(invoiceId, paymentId), std::move(fields));
}

QCoro::Task<> FirestoreInvoiceRepository::batchAddPayments(QList<InvoicePaymentEntry> entries) const
{
    QList<Group> groups;
    groups.reserve(entries.size());
    for (const InvoicePaymentEntry& entry : entries) {
        // The new payment and the status it leads to share a group. The payment is a create, so an
        // entry whose payment id is already stored is refused, not written over it.
        groups.append({creating(paymentPath(entry.invoiceId, entry.payment.id), entry.payment.toMap()),
            updating(invoicePath(entry.invoiceId), statusFields({entry.status, entry.paidAt}))});
    }
    if (groups.isEmpty())
        co_return;
    co_await commitGroups(std::move(groups));
}

QCoro::Task<> FirestoreInvoiceRepository::batchAddLinkedPayments(QList<InvoiceLinkedPayments> entries) const
{
    QList<Group> groups;
    groups.reserve(entries.size());
    for (const InvoiceLinkedPayments& entry : entries) {
        // The group starts with the caller's ledger writes, then the payments, then the invoice.
        // Two ledger writes and two payments make five writes, the last being the 1 added to the
        // reserve.
        Group group = entry.ledgerWrites;
        group.reserve(group.size() + entry.payments.size() + 1);
        for (const InvoicePayment& payment : entry.payments)
            group.append(setting(paymentPath(entry.invoiceId, payment.id), payment.toMap()));
        // Without a status the stored status and paid date stay as they are, and the update only
        // marks the invoice as bank-linked.
        QVariantMap invoiceFields = entry.status ? statusFields(*entry.status) : QVariantMap();
        invoiceFields.insert(Invoice::kBankLinked, true);
        group.append(updating(invoicePath(entry.invoiceId), std::move(invoiceFields)));
        groups.append(std::move(group));
    }
    if (groups.isEmpty())
        co_return;
    co_await commitGroups(std::move(groups));
}

QCoro::Task<> FirestoreInvoiceRepository::batchCreateWithPayments(QList<InvoiceImportEntry> entries) const
{
    QList<Group> groups;
    groups.reserve(entries.size());
    for (const InvoiceImportEntry& entry : entries) {
        QVariantMap document = entry.invoice.toMap();
        // Only a payment that names a bank line sets the mark; one that names just a card line
        // does not.
        if (entry.payment && entry.payment->bankTransactionId)
            document.insert(Invoice::kBankLinked, true);
        // Invoice and payment are both sets, so importing the same ids again replaces the stored
        // documents instead of failing.
        Group group{setting(invoicePath(entry.invoice.id), std::move(document))};
        if (entry.payment)
            group.append(setting(paymentPath(entry.invoice.id, entry.payment->id), entry.payment->toMap()));
        groups.append(std::move(group));
    }
    if (groups.isEmpty())
        co_return;
    co_await commitGroups(std::move(groups));
}

QList<RepositoryQuery> FirestoreInvoiceRepository::queries() const
{
    QList<RepositoryQuery> all = CollectionRepository::queries();
    // The base class's queries come first. The two added here are built by the same functions the
    // reads use, so a change to a filter or order shows up in this list as well.
    all << RepositoryQuery{QStringLiteral("a supplier's invoice by number"), numberQuery(QStringLiteral("s1"), QStringLiteral("INV-1"))}
        << RepositoryQuery{QStringLiteral("an invoice's payments, latest first"), paymentsByDateQuery(QStringLiteral("i1"))};
    return all;
}

} // namespace ravelin
