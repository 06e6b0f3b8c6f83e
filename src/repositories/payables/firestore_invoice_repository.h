#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "models/payables/ledger_links.h"
#include "models/payables/payment_status.h"
#include "repositories/collection_repository.h"

#include <QHash>
#include <QList>

#include <optional>

namespace ravelin {

// A payment recorded against an invoice together with the invoice's new status.
struct InvoicePaymentEntry {
    QString invoiceId;
    InvoiceStatus status = InvoiceStatus::outstanding;
    std::optional<QDateTime> paidAt;
    InvoicePayment payment;
};

// The payments matched ledger lines set on one invoice, with the status they bring it to
// (none: the status stays as stored) and the writes that link those lines to it.
struct InvoiceLinkedPayments {
    QString invoiceId;
    QList<InvoicePayment> payments;
    std::optional<PaymentStatus> status;
    QList<platform::WriteBuilder> ledgerWrites;
};

// A new invoice with at most one payment, as a bulk import writes them.
struct InvoiceImportEntry {
    Invoice invoice;
    std::optional<InvoicePayment> payment;

    bool operator==(const InvoiceImportEntry&) const = default;
};

// Supplier invoices and expense receipts, id = the invoice's id, each with its payments in
// the sub-collection "payments"; listed newest invoice date first. Writes that span an
// invoice and its payments go in whole-invoice batches (commitGroups), so that a failed
// later batch leaves no invoice without its payments and no payment without its invoice.
class FirestoreInvoiceRepository : public CollectionRepository<Invoice> {
public:
    static inline const QString kCollection = QStringLiteral("invoices");
    static inline const QString kPayments = QStringLiteral("payments");

    FirestoreInvoiceRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : CollectionRepository(std::move(store), std::move(storeId),
            {kCollection, QStringLiteral("invoices, newest first"), Invoice::kInvoiceDate,
                platform::Query::Direction::Descending})
    {
    }

    // The first invoice whose supplier id and number are exactly these; none when the
    // store holds none.
    QCoro::Task<std::optional<Invoice>> getByInvoiceNumber(QString supplierId, QString invoiceNumber) const;
    // Sets the invoice's document whole, replacing one of its id.
    QCoro::Task<> create(Invoice invoice) const;
    // Updates the existing document with every field of the invoice, removing the due
    // date and paid date it has not; the other fields it leaves out stay as stored (a
    // PDF path goes only through updatePdfPath). Fails when there is no document.
    QCoro::Task<> update(Invoice invoice) const;
    // Writes only the fields that differ between the two forms of the invoice (a field
    // the later one has not is removed), so that what another device changed meanwhile
    // (its status, paid date, bank link or PDF) stays. Nothing when nothing differs;
    // fails when there is no document.
    QCoro::Task<> updateChanged(Invoice before, Invoice after) const;
    // Writes only "status" and "paidAt" (removed when there is none). Fails when there
    // is no document.
    QCoro::Task<> updateStatus(QString invoiceId, PaymentStatus status) const;
    // The same for several invoices, in batches of 500.
    QCoro::Task<> batchUpdateStatus(QList<std::pair<QString, PaymentStatus>> statuses) const;
    // Whether the invoice's document is stored.
    QCoro::Task<bool> exists(QString invoiceId) const;
    // The stored invoice; none when it is not stored.
    QCoro::Task<std::optional<Invoice>> getInvoice(QString invoiceId) const;
    // Sets the PDF path, or removes it. Fails when there is no document.
    QCoro::Task<> updatePdfPath(QString invoiceId, std::optional<QString> path) const;
    // Sets "bankLinked", or removes it for false. Fails when there is no document.
    QCoro::Task<> updateBankLinked(QString invoiceId, bool linked) const;
    // Deletes the invoice with all its payments, in one batch (more only for an invoice
    // of over 499 payments, the invoice last), and gives the ledger lines they were
    // matched to. A payment that cannot be read as a record is deleted all the same.
    QCoro::Task<PaymentLedgerLines> remove(QString invoiceId) const;
    // The same for several invoices: all their payments read before anything is
    // written (25 invoices' reads under way at a time), then whole invoices batched
    // together.
    QCoro::Task<PaymentLedgerLines> deleteAll(QStringList invoiceIds) const;

    // Sets the payment's document whole (a new or an edited payment).
    QCoro::Task<> addPayment(QString invoiceId, InvoicePayment payment) const;
    // Makes the payment's document only where none of its id is stored
    // (platform::WritePreconditionError, AlreadyExists, otherwise).
    QCoro::Task<> createPayment(QString invoiceId, InvoicePayment payment) const;
    // The same in one batch with the writes given (the ledger lines the payment pays),
    // so that the payment is made with them or not at all.
    QCoro::Task<> createPaymentWith(QString invoiceId, InvoicePayment payment, QList<platform::WriteBuilder> alongside) const;
    // Every payment of the invoice, in no order of its own.
    QCoro::Task<QList<InvoicePayment>> getPayments(QString invoiceId) const;
    // The payments of each invoice, several invoices' reads under way at once.
    QCoro::Task<QHash<QString, QList<InvoicePayment>>> getPaymentsOf(QStringList invoiceIds) const;
    // The invoice's payments, latest payment date first, again after every change.
    platform::ListenerRegistration watchPayments(QString invoiceId, std::function<void(QList<InvoicePayment>)> onPayments,
        platform::DocumentStore::ErrorCallback onError) const;
    QCoro::Task<> deletePayment(QString invoiceId, QString paymentId) const;
    QCoro::Task<> updatePaymentBankLink(QString invoiceId, QString paymentId, QString bankLineId) const;
    QCoro::Task<> updatePaymentCCLink(QString invoiceId, QString paymentId, QString cardLineId) const;
    QCoro::Task<> clearPaymentBankLink(QString invoiceId, QString paymentId) const;
    QCoro::Task<> clearPaymentCCLink(QString invoiceId, QString paymentId) const;

    // Each entry's payment made and its invoice's status and paid date updated, the two
    // writes of an entry always in one batch. The payment is create-only: one of its id
    // stored already fails its batch (platform::WritePreconditionError), as does an
    // invoice no longer stored. Nothing for an empty list.
    QCoro::Task<> batchAddPayments(QList<InvoicePaymentEntry> entries) const;
    // Each entry's ledger lines linked, its payments set whole and its invoice updated
    // once, "bankLinked" set with the entry's status and paid date when it has one, an
    // entry's writes always in one batch. Nothing for an empty list.
    QCoro::Task<> batchAddLinkedPayments(QList<InvoiceLinkedPayments> entries) const;
    // Each entry's invoice set whole ("bankLinked" added where its payment is matched to
    // a bank line) with its payment, the two in one batch. Nothing for an empty list.
    QCoro::Task<> batchCreateWithPayments(QList<InvoiceImportEntry> entries) const;

    QList<RepositoryQuery> queries() const override;

private:
    QString invoicePath(const QString& invoiceId) const { return document(kCollection, invoiceId); }
    QString paymentsPath(const QString& invoiceId) const { return invoicePath(invoiceId) + u'/' + kPayments; }
    QString paymentPath(const QString& invoiceId, const QString& paymentId) const
    {
        return paymentsPath(invoiceId) + u'/' + paymentId;
    }
    platform::Query numberQuery(const QString& supplierId, const QString& invoiceNumber) const;
    platform::Query paymentsByDateQuery(const QString& invoiceId) const;
};

} // namespace ravelin
