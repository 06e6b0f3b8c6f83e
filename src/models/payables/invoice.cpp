#include "models/payables/invoice.h"

#include "models/stored_fields.h"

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
    return invoice;
}

} // namespace ravelin
