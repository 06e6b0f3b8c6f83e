#include "models/suppliers/supplier_parsing_template.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
const QString kSupplierId = QStringLiteral("supplierId");
const QString kPriceListId = QStringLiteral("priceListId");
const QString kMode = QStringLiteral("mode");
const QString kTemplateType = QStringLiteral("templateType");
} // namespace

QString SupplierParsingTemplate::firestoreDocId() const
{
    if (templateType == kFinancialInvoice)
        return supplierId + QStringLiteral("_finvoice");
    if (templateType == kPurchaseOrder)
        return supplierId + QStringLiteral("_po");
    return priceListId.value_or(supplierId);
}

QVariantMap SupplierParsingTemplate::toMap() const
{
    QVariantMap map{{kSupplierId, supplierId}, {kMode, stored::enumName(mode, kTemplateModeNames)}};
    stored::putText(map, kPriceListId, priceListId);
    if (templateType != kPriceSheet)
        map.insert(kTemplateType, templateType);
    return map;
}

SupplierParsingTemplate SupplierParsingTemplate::fromMap(const QVariantMap& map)
{
    SupplierParsingTemplate parsingTemplate;
    parsingTemplate.supplierId = stored::text(map, kSupplierId);
    parsingTemplate.priceListId = stored::optionalText(map, kPriceListId);
    parsingTemplate.mode = stored::enumValue(map, kMode, kTemplateModeNames, TemplateMode::csv);
    parsingTemplate.templateType = stored::text(map, kTemplateType, kPriceSheet);
    return parsingTemplate;
}

} // namespace ravelin
