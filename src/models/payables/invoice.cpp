/*
 * Moves invoices between the struct and their stored map, makes new ones and works out edited
 * copies. Both create functions start from newInvoice, which sets what the two types share, and
 * then add their own fields. toMap leaves out unset optional fields and what fromMap assumes
 * anyway, such as the supplier invoice type or a false bank link, so the two must keep the same
 * defaults.
 */
#include "models/payables/invoice.h"

#include "models/stored_fields.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"
#include "platform/ids.h"

namespace ravelin {

namespace {

// Leaves the key out for an unset time, so that the field reads back as unset.
void putTime(QVariantMap& map, const QString& key, const std::optional<QDateTime>& value)
{
    if (value)
        map.insert(key, stored::isoTextAsHeld(*value));
}

// The earlier name is tested first because the table of current names lacks it: "partPaid" would
// otherwise fall through to outstanding and the part payment would be lost from the status. A name
// that matches neither reads as outstanding.
InvoiceStatus statusOf(const QVariantMap& map)
{
    const QString name = stored::text(map, Invoice::kStatus);
    if (name == QLatin1String(kEarlierPartiallyPaidName))
        return InvoiceStatus::partiallyPaid;
    return stored::enumFromName<InvoiceStatus>(name, kInvoiceStatusNames).value_or(InvoiceStatus::outstanding);
}

} // namespace

QVariantMap Invoice::toMap() const
{
    QVariantMap map{{kId, id}, {kSupplierName, supplierName}, {kInvoiceDate, stored::isoTextAsHeld(invoiceDate)},
        {kInvoiceAmount, invoiceAmount}, {kCurrency, currency}, {kStatus, stored::enumName(status, kInvoiceStatusNames)},
        {kCreatedAt, stored::isoTextAsHeld(createdAt)}};
    // A map without a type reads as a supplier invoice, so only another type has to be written.
    if (invoiceType != InvoiceType::supplierInvoice)
        map.insert(kInvoiceType, stored::enumName(invoiceType, kInvoiceTypeNames));
    stored::putText(map, kSupplierId, supplierId);
    stored::putText(map, kPayeeId, payeeId);
    if (expenseCategory)
        map.insert(kExpenseCategory, bankCategoryName(*expenseCategory));
    stored::putText(map, kSupplierOrderId, supplierOrderId);
    stored::putText(map, kInvoiceNumber, invoiceNumber);
    putTime(map, kDueDate, dueDate);
    stored::putText(map, kNotes, notes);
    stored::putText(map, kPdfStoragePath, pdfStoragePath);
    putTime(map, kPaidAt, paidAt);
    if (bankLinked)
        map.insert(kBankLinked, true);
    return map;
}

Invoice Invoice::fromMap(const QVariantMap& map)
{
    Invoice invoice;
    invoice.id = stored::requiredText(map, kId);
    invoice.invoiceType = stored::enumValue(map, kInvoiceType, kInvoiceTypeNames, InvoiceType::supplierInvoice);
    invoice.supplierId = stored::optionalText(map, kSupplierId);
    invoice.supplierName = stored::requiredText(map, kSupplierName);
    invoice.payeeId = stored::optionalText(map, kPayeeId);
    // A category that no longer exists is booked as "other".
    if (const auto name = stored::optionalText(map, kExpenseCategory))
        invoice.expenseCategory = bankCategoryFromName(*name).value_or(BankCategory::other);
    invoice.supplierOrderId = stored::optionalText(map, kSupplierOrderId);
    invoice.invoiceNumber = stored::optionalText(map, kInvoiceNumber);
    // Must be read before the creation time, which falls back on it.
    invoice.invoiceDate = stored::requiredDateTime(map, kInvoiceDate);
    invoice.dueDate = stored::optionalDateTime(map, kDueDate);
    invoice.invoiceAmount = stored::requiredPounds(map, kInvoiceAmount);
    invoice.currency = stored::optionalText(map, kCurrency).value_or(kPounds);
    invoice.status = statusOf(map);
    invoice.notes = stored::optionalText(map, kNotes);
    invoice.pdfStoragePath = stored::optionalText(map, kPdfStoragePath);
    // Records made before the creation time was kept have none: they count as made on
    // their invoice date.
    invoice.createdAt = platform::isNullValue(map.value(kCreatedAt)) ? invoice.invoiceDate
                                                                      : stored::requiredDateTime(map, kCreatedAt);
    invoice.paidAt = stored::optionalDateTime(map, kPaidAt);
    invoice.bankLinked = stored::flag(map, kBankLinked, false);
    return invoice;
}

namespace {
// A new outstanding invoice of the given date, amount and terms, created now.
Invoice newInvoice(const QDateTime& invoiceDate, double amount, const std::optional<QDateTime>& dueDate,
    std::optional<QString> invoiceNumber, std::optional<QString> notes)
{
    // The type, currency, status and bank link keep their member defaults, so createExpenseReceipt
    // has to set its type itself.
    Invoice invoice;
    invoice.id = platform::uuidV4();
    invoice.invoiceNumber = std::move(invoiceNumber);
    invoice.invoiceDate = invoiceDate;
    invoice.dueDate = dueDate;
    invoice.invoiceAmount = amount;
    invoice.notes = std::move(notes);
    invoice.createdAt = QDateTime::currentDateTime();
    return invoice;
}
} // namespace

Invoice Invoice::create(New values)
{
    // Only the number and the notes are moved out of values here; the members used below are still
    // intact.
    Invoice invoice = newInvoice(
        values.invoiceDate, values.amount, values.dueDate, std::move(values.invoiceNumber), std::move(values.notes));
    invoice.supplierId = std::move(values.supplierId);
    invoice.supplierName = std::move(values.supplierName);
    invoice.expenseCategory = values.expenseCategory;
    invoice.supplierOrderId = std::move(values.supplierOrderId);
    return invoice;
}

Invoice Invoice::createExpenseReceipt(NewExpenseReceipt values)
{
    Invoice invoice = newInvoice(
        values.invoiceDate, values.amount, values.dueDate, std::move(values.invoiceNumber), std::move(values.notes));
    invoice.invoiceType = InvoiceType::expenseReceipt;
    // The payee's name goes into the supplier name because fromMap requires that field of both
    // types.
    invoice.supplierName = std::move(values.payeeName);
    invoice.payeeId = std::move(values.payeeId);
    invoice.expenseCategory = values.expenseCategory;
    return invoice;
}

Invoice Invoice::copyWith(const Changes& changes) const
{
    Invoice copy = *this;
    // An unset change means "keep", so it cannot empty an optional field; the due date, paid time
    // and PDF have clear flags for that. Notes have none: they can be replaced by empty text but
    // not removed.
    const auto replace = [](auto& field, const auto& value) {
        if (value)
            field = *value;
    };
    replace(copy.supplierId, changes.supplierId);
    replace(copy.supplierName, changes.supplierName);
    replace(copy.payeeId, changes.payeeId);
    replace(copy.expenseCategory, changes.expenseCategory);
    replace(copy.invoiceNumber, changes.invoiceNumber);
    replace(copy.invoiceDate, changes.invoiceDate);
    replace(copy.dueDate, changes.dueDate);
    replace(copy.invoiceAmount, changes.invoiceAmount);
    // Nothing ties the status to the paid time. A caller that reopens a paid invoice has to give
    // the new status and set clearPaidAt as well, or the old time stays.
    replace(copy.status, changes.status);
    replace(copy.notes, changes.notes);
    replace(copy.pdfStoragePath, changes.pdfStoragePath);
    replace(copy.paidAt, changes.paidAt);
    replace(copy.bankLinked, changes.bankLinked);
    // The clear flags run after the replacements, which is what lets them win: a due date of 1 May
    // given with clearDueDate leaves no due date.
    if (changes.clearDueDate)
        copy.dueDate.reset();
    if (changes.clearPaidAt)
        copy.paidAt.reset();
    if (changes.clearPdf)
        copy.pdfStoragePath.reset();
    return copy;
}

// Compares moments, not days: an invoice due on 10 March at 00:00 is overdue at 09:00 that day,
// while one due exactly now is not. Without a due date the answer is false, even for a stored
// overdue status.
bool Invoice::isOverdue(const QDateTime& now) const
{
    const bool unpaid = status == InvoiceStatus::outstanding || status == InvoiceStatus::overdue;
    return unpaid && dueDate && *dueDate < now;
}

QString invoiceStatusLabel(InvoiceStatus status)
{
    // With no default case, a compiler can warn when a new status lacks a label. Paid leaves the
    // switch for the last return, which also gives the function a result on every path.
    switch (status) {
    case InvoiceStatus::outstanding:
        return QStringLiteral("Outstanding");
    case InvoiceStatus::overdue:
        return QStringLiteral("Overdue");
    case InvoiceStatus::partiallyPaid:
        return QStringLiteral("Part paid");
    case InvoiceStatus::paid:
        break;
    }
    return QStringLiteral("Paid");
}

} // namespace ravelin
