#include "models/payables/invoice.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString invoiceType = QStringLiteral("invoiceType");
const QString supplierId = QStringLiteral("supplierId");
const QString supplierName = QStringLiteral("supplierName");
const QString payeeId = QStringLiteral("payeeId");
const QString expenseCategory = QStringLiteral("expenseCategory");
const QString supplierOrderId = QStringLiteral("supplierOrderId");
const QString invoiceNumber = QStringLiteral("invoiceNumber");
const QString invoiceDate = QStringLiteral("invoiceDate");
const QString dueDate = QStringLiteral("dueDate");
const QString invoiceAmount = QStringLiteral("invoiceAmount");
} // namespace key
} // namespace

QVariantMap Invoice::toMap() const
{
    QVariantMap map{{key::id, id}, {key::supplierName, supplierName}, {key::invoiceDate, stored::isoText(invoiceDate)},
        {key::invoiceAmount, invoiceAmount}};
    if (invoiceType != InvoiceType::supplierInvoice)
        map.insert(key::invoiceType, stored::enumName(invoiceType, kInvoiceTypeNames));
    stored::putText(map, key::supplierId, supplierId);
    stored::putText(map, key::payeeId, payeeId);
    if (expenseCategory)
        map.insert(key::expenseCategory, bankCategoryName(*expenseCategory));
    stored::putText(map, key::supplierOrderId, supplierOrderId);
    stored::putText(map, key::invoiceNumber, invoiceNumber);
    stored::putDateTime(map, key::dueDate, dueDate);
    return map;
}

Invoice Invoice::fromMap(const QVariantMap& map)
{
    Invoice invoice;
    invoice.id = stored::text(map, key::id);
    invoice.invoiceType = stored::enumValue(map, key::invoiceType, kInvoiceTypeNames, InvoiceType::supplierInvoice);
    invoice.supplierId = stored::optionalText(map, key::supplierId);
    invoice.supplierName = stored::text(map, key::supplierName);
    invoice.payeeId = stored::optionalText(map, key::payeeId);
    // A category that no longer exists is booked as "other".
    if (const auto name = stored::optionalText(map, key::expenseCategory))
        invoice.expenseCategory = bankCategoryFromName(*name).value_or(BankCategory::other);
    invoice.supplierOrderId = stored::optionalText(map, key::supplierOrderId);
    invoice.invoiceNumber = stored::optionalText(map, key::invoiceNumber);
    invoice.invoiceDate = stored::dateTime(map, key::invoiceDate);
    invoice.dueDate = stored::optionalDateTime(map, key::dueDate);
    invoice.invoiceAmount = stored::pounds(map, key::invoiceAmount);
    return invoice;
}

} // namespace ravelin
