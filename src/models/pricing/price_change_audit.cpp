/*
 * Makes a price audit record and turns it into the map that is stored. A caller hands the values
 * to create, which adds a new id, and then calls toMap on the result. Products and suppliers are
 * held as copied ids and names, so a later rename does not alter the record.
 */
#include "models/pricing/price_change_audit.h"

#include "models/stored_fields.h"

#include <QUuid>

namespace ravelin {

PriceChangeAudit PriceChangeAudit::create(QString importSessionId, QString supplierId, QString supplierName,
    QString shopifyVariantId, QString productName, PriceChangeType changeType, double oldValue, double newValue,
    QDateTime now, Extras extras)
{
    PriceChangeAudit audit;
    // Random, so the records that share one importSessionId still get ids of their own.
    audit.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    audit.importSessionId = std::move(importSessionId);
    audit.supplierId = std::move(supplierId);
    audit.supplierName = std::move(supplierName);
    audit.shopifyVariantId = std::move(shopifyVariantId);
    audit.productName = std::move(productName);
    audit.variantTitle = std::move(extras.variantTitle);
    audit.changeType = changeType;
    audit.oldValue = oldValue;
    audit.newValue = newValue;
    audit.changedAt = std::move(now);
    audit.invoiceFileName = std::move(extras.invoiceFileName);
    audit.changedByEmail = std::move(extras.changedByEmail);
    return audit;
}

QVariantMap PriceChangeAudit::toMap() const
{
    // The currency comes from no field, so a caller cannot store a record in another one.
    QVariantMap map{{kId, id}, {kImportSessionId, importSessionId}, {kSupplierId, supplierId},
        {kSupplierName, supplierName}, {kShopifyVariantId, shopifyVariantId}, {kProductName, productName},
        {kChangeType, stored::enumName(changeType, kPriceChangeTypeNames)}, {kOldValue, oldValue},
        {kNewValue, newValue}, {kCurrency, QStringLiteral("GBP")}, {kChangedAt, stored::isoText(changedAt)}};
    stored::putText(map, kVariantTitle, variantTitle);
    stored::putText(map, kInvoiceFileName, invoiceFileName);
    stored::putText(map, kChangedByEmail, changedByEmail);
    return map;
}

} // namespace ravelin
