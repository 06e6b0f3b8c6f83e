/*
 * Converts a reorder rule to and from its stored map, with both directions using the same eight
 * keys so that a written rule reads back equal.
 */
#include "models/suppliers/reorder_threshold.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap ReorderThreshold::toMap() const
{
    // The levels are widened to qint64 so the map holds them as 64-bit integers, the form fromMap
    // narrows back to int.
    return {{kVariantId, variantId}, {kProductTitle, productTitle}, {kVariantTitle, variantTitle},
        {kSku, stored::nullable(sku)}, {kInventoryItemId, inventoryItemId}, {kThreshold, qint64(threshold)},
        {kReorderQty, qint64(reorderQty)}, {kSupplierId, stored::nullable(supplierId)}};
}

ReorderThreshold ReorderThreshold::fromMap(const QVariantMap& map)
{
    ReorderThreshold rule;
    rule.variantId = stored::requiredText(map, kVariantId);
    rule.productTitle = stored::requiredText(map, kProductTitle);
    rule.variantTitle = stored::requiredText(map, kVariantTitle);
    rule.sku = stored::checkedText(map, kSku);
    // Unlike the titles, a missing inventory item id is tolerated and becomes empty text.
    rule.inventoryItemId = stored::checkedText(map, kInventoryItemId).value_or(QString());
    rule.threshold = int(stored::requiredInteger(map, kThreshold));
    rule.reorderQty = int(stored::requiredInteger(map, kReorderQty));
    rule.supplierId = stored::checkedText(map, kSupplierId);
    return rule;
}

} // namespace ravelin
