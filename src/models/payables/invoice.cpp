#include "models/payables/invoice.h"

#include "models/stored_fields.h"
#include "platform/ids.h"

namespace ravelin {

QVariantMap Invoice::toMap() const
{
    QVariantMap map{{kId, id}, {kSupplierName, supplierName}, {kInvoiceDate, stored::isoText(invoiceDate)},
        {kInvoiceAmount, invoiceAmount}};
    if (invoiceType != InvoiceType::supplierInvoice)
        map.insert(kInvoiceType, stored::enumName(invoiceType, kInvoiceTypeNames));
    stored::putText(map, kSupplierId, supplierId);
    stored::putText(map, kPayeeId, payeeId);
    if (expenseCategory)
        map.insert(kExpenseCategory, bankCategoryName(*expenseCategory));
    stored::putText(map, kSupplierOrderId, supplierOrderId);
    stored::putText(map, kInvoiceNumber, invoiceNumber);
    stored::putDateTime(map, kDueDate, dueDate);
    stored::putText(map, kCurrency, currency);
    if (status)
        map.insert(kStatus, stored::enumName(*status, kInvoiceStatusNames));
    stored::putDateTime(map, kCreatedAt, createdAt);
    if (bankLinked)
        map.insert(kBankLinked, *bankLinked);
    stored::putText(map, kNotes, notes);
    stored::putText(map, kPdfStoragePath, pdfStoragePath);
    return map;
}

Invoice Invoice::fromMap(const QVariantMap& map)
{
    Invoice invoice;
    invoice.id = stored::text(map, kId);
    invoice.invoiceType = stored::enumValue(map, kInvoiceType, kInvoiceTypeNames, InvoiceType::supplierInvoice);
    invoice.supplierId = stored::optionalText(map, kSupplierId);
    invoice.supplierName = stored::text(map, kSupplierName);
    invoice.payeeId = stored::optionalText(map, kPayeeId);
    // A category that no longer exists is booked as "other".
    if (const auto name = stored::optionalText(map, kExpenseCategory))
        invoice.expenseCategory = bankCategoryFromName(*name).value_or(BankCategory::other);
    invoice.supplierOrderId = stored::optionalText(map, kSupplierOrderId);
    invoice.invoiceNumber = stored::optionalText(map, kInvoiceNumber);
    invoice.invoiceDate = stored::dateTime(map, kInvoiceDate);
    invoice.dueDate = stored::optionalDateTime(map, kDueDate);
    invoice.invoiceAmount = stored::pounds(map, kInvoiceAmount);
    invoice.currency = stored::optionalText(map, kCurrency);
    if (map.contains(kStatus))
        invoice.status = stored::enumValue(map, kStatus, kInvoiceStatusNames, InvoiceStatus::outstanding);
    invoice.createdAt = stored::optionalDateTime(map, kCreatedAt);
    if (map.contains(kBankLinked))
        invoice.bankLinked = stored::flag(map, kBankLinked, false);
    invoice.notes = stored::optionalText(map, kNotes);
    invoice.pdfStoragePath = stored::optionalText(map, kPdfStoragePath);
    return invoice;
}

Invoice Invoice::create(New values)
{
    Invoice invoice;
    invoice.id = platform::uuidV4();
    invoice.invoiceType = InvoiceType::supplierInvoice;
    invoice.supplierId = std::move(values.supplierId);
    invoice.supplierName = std::move(values.supplierName);
    invoice.expenseCategory = values.expenseCategory;
    invoice.supplierOrderId = std::move(values.purchaseOrderId);
    invoice.invoiceNumber = std::move(values.invoiceNumber);
    invoice.invoiceDate = values.invoiceDate;
    invoice.dueDate = values.dueDate;
    invoice.invoiceAmount = values.amount;
    invoice.currency = QStringLiteral("GBP");
    invoice.status = InvoiceStatus::outstanding;
    invoice.createdAt = QDateTime::currentDateTimeUtc();
    invoice.bankLinked = false;
    invoice.notes = std::move(values.notes);
    return invoice;
}

QString invoiceStatusLabel(InvoiceStatus status)
{
    switch (status) {
    case InvoiceStatus::outstanding:
        return QStringLiteral("Outstanding");
    case InvoiceStatus::partPaid:
        return QStringLiteral("Part paid");
    case InvoiceStatus::paid:
        break;
    }
    return QStringLiteral("Paid");
}

} // namespace ravelin
