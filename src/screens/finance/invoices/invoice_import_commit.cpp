/*
 * Turns the rows of an invoice import into the records to store, and words the outcome.
 * importCommitOf only builds values: an included row becomes an invoice, joined by a payment if it
 * is paid and by a bank link if it is also matched. importSummary reads entries of the same form,
 * where a payment means paid and its bank transaction id means confirmed.
 */
#include "screens/finance/invoices/invoice_import_commit.h"

#include "platform/error.h"

namespace ravelin::payables {

ImportCommit importCommitOf(const QList<ImportRow>& rows, const QDateTime& createdAt)
{
    ImportCommit commit;
    for (const ImportRow& row : rows) {
        if (!row.include)
            continue;
        // Excluded rows are skipped before this check, so they may lack a supplier. One included
        // row without a supplier abandons the whole commit, as the throw leaves nothing returned.
        if (!row.supplierId)
            throw Error(QStringLiteral("No supplier chosen for ") + row.csvSupplierName);
        Invoice invoice;
        invoice.id = row.invoiceId;
        invoice.invoiceType = InvoiceType::supplierInvoice;
        invoice.supplierId = row.supplierId;
        invoice.supplierName = row.supplierName;
        invoice.invoiceNumber = row.invoiceNumber;
        invoice.invoiceDate = row.invoiceDate;
        invoice.dueDate = row.dueDate;
        // Dividing as double keeps the pence: 12345 becomes 123.45.
        invoice.invoiceAmount = double(row.amountPence) / 100;
        invoice.currency = Invoice::kPounds;
        invoice.status = row.paid ? InvoiceStatus::paid : InvoiceStatus::outstanding;
        invoice.notes = row.notes;
        invoice.createdAt = createdAt;
        invoice.bankLinked = false;
        std::optional<InvoicePayment> payment;
        if (row.paid) {
            // A paid row without a payment date counts as paid on its invoice date.
            const QDateTime paidOn = row.paymentDate.value_or(row.invoiceDate);
            invoice.paidAt = paidOn;
            payment = InvoicePayment::create({.amount = invoice.invoiceAmount,
                .paymentDate = paidOn,
                .bankTransactionId = row.bankMatch ? std::optional<QString>(row.bankMatch->id) : std::nullopt,
                .method = PaymentMethod::bacs,
                .reference = row.paymentReference});
            payment->id = row.paymentId;
            // Reached only for paid rows, so a match on an unpaid row gives no link. It must also
            // read invoice.id before the invoice is moved into its entry below.
            if (row.bankMatch)
                commit.bankLinks.append({row.bankMatch->id, invoice.id});
        }
        commit.entries.append({std::move(invoice), std::move(payment)});
    }
    return commit;
}

QString importSummary(const QList<InvoiceImportEntry>& stored, int duplicates)
{
    const auto plural = [](qsizetype n, const QString& word) {
        return QString::number(n) + QLatin1Char(' ') + word + (n == 1 ? QString() : QStringLiteral("s"));
    };
    qsizetype paid = 0;
    qsizetype confirmed = 0;
    for (const InvoiceImportEntry& entry : stored) {
        if (!entry.payment)
            continue;
        ++paid;
        if (entry.payment->bankTransactionId)
            ++confirmed;
    }
    const qsizetype total = stored.size();
    const qsizetype outstanding = total - paid;
    QString text = QStringLiteral("Imported ") + plural(total, QStringLiteral("invoice"));
    // The short form is used when no payment lacks a bank id, including when nothing is paid. With
    // 5 stored, 3 paid and 3 confirmed it ends "(3 paid, 2 outstanding)"; with 2 confirmed it
    // lists 2 bank-confirmed, 1 paid without confirmation and 2 outstanding.
    if (paid - confirmed < 1)
        text += QStringLiteral(" (%1 paid, %2 outstanding)").arg(paid).arg(outstanding);
    else
        text += QStringLiteral(" — %1 bank-confirmed, %2 paid without bank confirmation, %3 outstanding")
                    .arg(confirmed)
                    .arg(paid - confirmed)
                    .arg(outstanding);
    // Duplicates are counted apart from the total and go unmentioned at zero.
    if (duplicates > 0)
        text += QStringLiteral(" · ") + plural(duplicates, QStringLiteral("duplicate")) + QStringLiteral(" skipped");
    return text;
}

} // namespace ravelin::payables
