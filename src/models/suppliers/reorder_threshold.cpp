#include "models/suppliers/reorder_threshold.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString variantId = QStringLiteral("variantId");
const QString productTitle = QStringLiteral("productTitle");
const QString variantTitle = QStringLiteral("variantTitle");
const QString sku = QStringLiteral("sku");
const QString inventoryItemId = QStringLiteral("inventoryItemId");
const QString threshold = QStringLiteral("threshold");
const QString reorderQty = QStringLiteral("reorderQty");
const QString supplierId = QStringLiteral("supplierId");
} // namespace key
} // namespace

QVariantMap ReorderThreshold::toMap() const
{
    return {{key::variantId, variantId}, {key::productTitle, productTitle}, {key::variantTitle, variantTitle},
        {key::sku, stored::nullable(sku)}, {key::inventoryItemId, inventoryItemId}, {key::threshold, qint64(threshold)},
        {key::reorderQty, qint64(reorderQty)}, {key::supplierId, stored::nullable(supplierId)}};
}

ReorderThreshold ReorderThreshold::fromMap(const QVariantMap& map)
{
    ReorderThreshold rule;
    rule.variantId = stored::requiredText(map, key::variantId);
    rule.productTitle = stored::requiredText(map, key::productTitle);
    rule.variantTitle = stored::requiredText(map, key::variantTitle);
    rule.sku = stored::checkedText(map, key::sku);
    rule.inventoryItemId = stored::checkedText(map, key::inventoryItemId).value_or(QString());
    rule.threshold = int(stored::requiredInteger(map, key::threshold));
    rule.reorderQty = int(stored::requiredInteger(map, key::reorderQty));
    rule.supplierId = stored::checkedText(map, key::supplierId);
    return rule;
}

} // namespace ravelin
