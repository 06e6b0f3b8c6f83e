#pragma once

#include "models/payables/invoice.h"
#include "models/payables/invoice_payment.h"
#include "models/payables/invoice_selection.h"
#include "models/payables/ledger_links.h"
#include "platform/error.h"
#include "providers/store_live_list_notifier.h"
#include "repositories/payables/firestore_invoice_repository.h"
#include "repositories/unreadable_log.h"
#include "utils/payables/duplicate_key.h"

#include <QByteArray>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {
class ValueReleaser;
} // namespace ravelin::platform

namespace ravelin {

// A supplier invoice whose supplier and number another invoice already has. Its message
// is what the user is shown; it carries the id of the invoice that exists.
class DuplicateInvoiceException : public Error {
public:
    DuplicateInvoiceException(QString message, QString existingId) : Error(std::move(message)), id_(std::move(existingId)) {}

    const QString& id() const noexcept { return id_; }

private:
    QString id_;
};

// What is still owed on each open invoice (supplier invoices and expense receipts), in
// whole pence: its amount, less its stored payments when it is part paid, whose
// payments are watched (invoicePaymentsProvider). A part-paid invoice whose payments
// have not arrived yet counts at its amount meanwhile.
struct OpenBalances {
    QHash<QString, qint64> owedPence;
    // Part-paid invoices whose payments are still being read.
    int unread = 0;

    // What is owed on the invoice: its balance when listed, else its amount while it is
    // open and nothing once paid.
    qint64 owedOn(const Invoice& invoice) const;

    bool operator==(const OpenBalances&) const = default;
};

extern const state::Provider<OpenBalances> openBalancesProvider;

// Every invoice and expense receipt of the store, newest invoice date first, kept live
// while signed in; every change to an invoice goes through it. The list changes at once
// and is written after; the store's next delivery brings it back into line. A stored
// invoice that cannot be read is left out of the list, so that it does not hide the
// others, and named once in the crash log. Failures of an operation end it at the step
// that failed and reach the caller; the steps before stay done.
class InvoicesNotifier : public StoreLiveListNotifier<Invoice, FirestoreInvoiceRepository> {
    Q_OBJECT
public:
    explicit InvoicesNotifier(std::shared_ptr<platform::ValueReleaser> releaser);

    // The derived lists, each worked out from the list as it is, sharing it.
    // Open supplier invoices (outstanding, overdue or part paid), earliest due date
    // first, those without one last.
    InvoiceSelection outstanding() const;
    // What is owed on them, in whole pence: each one's amount less its stored payments
    // (openBalancesProvider).
    qint64 totalOutstanding() const;
    // Those of them overdue now.
    InvoiceSelection overdue(const QDateTime& now) const;
    // Paid supplier invoices, latest paid first (by invoice date where none is recorded).
    InvoiceSelection paid() const;
    // Unpaid and paid expense receipts, ordered as outstanding and paid are.
    InvoiceSelection expenseOutstanding() const;
    InvoiceSelection expensePaid() const;
    // The first other listed invoice with the invoice's duplicate key; none without one.
    std::optional<Invoice> findDuplicate(const Invoice& invoice) const;

    // Refuses a duplicate with DuplicateInvoiceException, before anything is written:
    // one in the list by duplicate key, or one the store holds of the same supplier id
    // and exactly the same number, which the list may not hold yet.
    QCoro::Task<> refuseDuplicate(Invoice invoice);
    // After refuseDuplicate, writes the invoice whole and puts it at the end of the list
    // in place of one of its id. An invoice with a duplicate key is made under the work
    // claim of that key (WorkClaims), taken before the check: another device making the
    // same invoice at that moment refuses it with DuplicateInvoiceException naming the
    // invoice it makes.
    QCoro::Task<> create(Invoice invoice);
    // Replaces the listed invoice of its id where it stands (the list is unchanged when
    // it holds none), then updates its document.
    QCoro::Task<> update(Invoice invoice);
    // Stores the PDF under the account's store and records its path on the invoice.
    QCoro::Task<> attachPdf(QString invoiceId, QByteArray pdf);
    // Deletes the invoice with its payments (the list first), clears the bank and card
    // ledger lines those payments were matched to and reloads both ledgers, then deletes
    // its PDF by the path the invoice recorded.
    QCoro::Task<> remove(QString invoiceId);
    // The same for several invoices at once, in whole-invoice batches; nothing for none.
    QCoro::Task<> deleteSelected(QSet<QString> invoiceIds);
    // Writes the historic import's invoices with their payments, skipping each one whose
    // duplicate key an earlier entry or a listed invoice has; reloads the list; matches
    // the bank lines that pay accepted invoices. Gives the skipped invoices in order.
    QCoro::Task<QList<Invoice>> bulkImport(QList<InvoiceImportEntry> entries, QList<LedgerInvoiceLink> bankLinks);
    // Removes the listed invoice's PDF path from its document (the list then), and then
    // deletes the PDF; nothing for an invoice without one or not listed. A failure of the
    // document's write reaches the caller with nothing changed; an object that cannot be
    // deleted afterwards is left in storage and named in the crash log.
    QCoro::Task<> removePdf(QString invoiceId);
    // Writes the fields a form changed on the invoice, and only those (the list takes
    // the edited record at once): a status, paid date, bank link or PDF recorded
    // meanwhile, here or on another device, stays as stored.
    QCoro::Task<> mergeChanges(Invoice before, Invoice after);

    // Payments. Each works the status out from the payments as stored after its own
    // writes, and writes only "status" and "paidAt", so that a payment recorded
    // meanwhile elsewhere is counted and no other field is overwritten.

    // The payment status rule over the complete list of the invoice's payments: the
    // status and paid date written only when the status differs from the listed one
    // (so a paid invoice keeps its paid date). Nothing for an invoice not listed.
    QCoro::Task<> recalculateStatus(QString invoiceId, QList<InvoicePayment> payments);
    // recalculateStatus over the payments as stored.
    QCoro::Task<> refreshStatusFromRepo(QString invoiceId);
    // Records a new payment, with the ledger lines it names matched to the invoice (a
    // line now matched to another stored invoice is refused first, with nothing
    // written), then sets the status from the stored payments against the amount:
    // paid, dated this payment's date, once they reach it; part paid from a penny;
    // unchanged while nothing is paid. Written even when nothing changed.
    QCoro::Task<> addPayment(QString invoiceId, InvoicePayment payment, double invoiceAmount);
    // Stores an edited payment (its links untouched) and refreshes the status.
    QCoro::Task<> updatePayment(QString invoiceId, InvoicePayment payment);
    // Deletes the payment, frees the ledger lines it was matched to, clears the
    // invoice's bank link when no stored payment keeps one, and refreshes the status.
    QCoro::Task<> deletePayment(QString invoiceId, InvoicePayment payment);
    // Matches the payment to the ledger line and the line to the invoice (the bank
    // line's suggestions cleared), marks the invoice bank linked, reloads that ledger
    // and refreshes the status. A line now matched to another stored invoice is
    // refused, with nothing written.
    QCoro::Task<> linkPaymentToBank(QString invoiceId, QString paymentId, QString lineId);
    QCoro::Task<> linkPaymentToCC(QString invoiceId, QString paymentId, QString lineId);
    // Undoes such a link; the invoice stays bank linked while another stored payment
    // keeps a bank or card link.
    QCoro::Task<> unlinkPaymentFromBank(QString invoiceId, QString paymentId, QString lineId);
    QCoro::Task<> unlinkPaymentFromCC(QString invoiceId, QString paymentId, QString lineId);
    // Records the payment of each matched ledger line under its fixed id ("bankauto_" or
    // "ccauto_" + the line's id), so a line recorded again lands on the same payment;
    // works each named invoice's status out once from its stored payments (read a few
    // invoices at a time) with the new ones in their place, writes it with the payments
    // and "bankLinked" as one update of the invoice, and lays the links over the held
    // ledger. No invoice is paid twice: a line the store shows matched to another invoice
    // that still exists is left out (and named in the crash log); a line an invoice's
    // other payment already carries is linked without a payment of its own; and each
    // payment is at most what the invoice still owes after its other payments (none once
    // it is covered), so a line paying more than is owed pays what is owed. Gives the
    // number of distinct invoices named by the lines linked.
    QCoro::Task<int> autoRecordBankLinkPayments(QList<LinkedLinePayment> links);
    // The same, giving the lines it linked.
    QCoro::Task<RecordedLinks> recordBankLinks(QList<LinkedLinePayment> links);
    QCoro::Task<int> autoRecordCcLinkPayments(QList<LinkedLinePayment> links);
    // Pays each listed invoice of the ids that is not paid what is still owed on it (its
    // amount less its stored payments, in pence), in batches; one already covered gets
    // no payment and its status from its payments. Two devices paying one invoice at
    // once pay it once: the payment is named by the stored payments it was worked out
    // from and made create-only, and a refused one is worked out again.
    QCoro::Task<> bulkRecordPayment(
        QStringList invoiceIds, PaymentMethod method, QDateTime paymentDate, std::optional<QString> reference);

protected:
    platform::ListenerRegistration watch(const FirestoreInvoiceRepository& repository,
        std::function<void(Items)> onItems, platform::DocumentStore::ErrorCallback onError) const override;
    void reportError(const QString& message) const override;

private:
    // The duplicate index of the list as it is now.
    const DuplicateIndex& duplicateIndex() const;
    std::shared_ptr<FirestoreInvoiceRepository> currentRepository() const;
    void replaceList(Items items) { setState(std::move(items)); }
    // Changes the listed invoice of the id, if any, in place.
    void changeListed(const QString& invoiceId, const std::function<void(Invoice&)>& change);
    void changeListedAll(const QSet<QString>& invoiceIds, const std::function<void(Invoice&)>& change);
    std::optional<Invoice> listed(const QString& invoiceId) const;
    // Works each listed invoice's status out from its payments and writes those that
    // differ from the listed status, in batches.
    QCoro::Task<> writeStatuses(QStringList invoiceIds, QHash<QString, QList<InvoicePayment>> payments);
    enum class Ledger { bank, card };
    QCoro::Task<> refuseMatchedElsewhere(Ledger ledger, QString lineId, QString invoiceId);
    // Refuses, with the message, a line matched to that invoice while it is stored.
    QCoro::Task<> refuseMatchedTo(QString matchedInvoiceId, QString message);
    // The write linking the line to the invoice, held to the line as read now; a line
    // matched to another stored invoice is refused, told as linked on another device
    // when it changed since this payment first read it.
    QCoro::Task<platform::WriteBuilder> lineLinkAsRead(Ledger ledger, QString lineId, QString invoiceId, bool changedMeanwhile);
    QCoro::Task<> setBankLinked(QString invoiceId, bool linked);
    // Clears the invoice's bank link when no stored payment of it keeps one, then works
    // its status out from those payments.
    QCoro::Task<> settleAfterUnlink(QString invoiceId);
    QCoro::Task<RecordedLinks> autoRecord(Ledger ledger, QList<LinkedLinePayment> links);
    QCoro::Task<> link(Ledger ledger, QString invoiceId, QString paymentId, QString lineId);
    QCoro::Task<> unlink(Ledger ledger, QString invoiceId, QString paymentId, QString lineId);
    // Leaves the stored PDF of a deleted invoice; one at a path that is no PDF of that
    // invoice, or a web address, is not ours to delete.
    static bool ownsPdf(const Invoice& invoice);

    mutable std::shared_ptr<DuplicateIndex> duplicates_;
    std::shared_ptr<platform::ValueReleaser> releaser_;
    std::shared_ptr<repository::UnreadableLog> unreadable_;
};

extern const state::NotifierProvider<InvoicesNotifier> invoicesProvider;

} // namespace ravelin
