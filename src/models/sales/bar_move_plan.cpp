/*
 * Carries a bar move through the operation journal: newEntry packs the plan as JSON into the
 * entry's inputs, and fromJson rebuilds a plan from such an object. Both sides use the keys below,
 * so renaming one would stop the plan from finding that value in entries already kept.
 */
#include "models/sales/bar_move_plan.h"

#include "platform/error.h"

#include <QJsonArray>

namespace ravelin {

namespace {
const QLatin1String kOrderIdKey("orderId");
const QLatin1String kOrderNameKey("orderName");
const QLatin1String kShopKey("shopId");
const QLatin1String kBarKey("barId");
const QLatin1String kLinesKey("lines");
const QLatin1String kVariantKey("variantId");
const QLatin1String kItemKey("inventoryItemId");
const QLatin1String kQuantityKey("quantity");
const QLatin1String kTitleKey("displayTitle");
} // namespace

QJsonObject BarMovePlan::toJson() const
{
    QJsonArray rows;
    for (const Line& line : lines) {
        rows.append(QJsonObject{{kVariantKey, line.variantId}, {kItemKey, line.inventoryItemId}, {kQuantityKey, line.quantity},
            {kTitleKey, line.displayTitle}});
    }
    return {{kOrderIdKey, orderId}, {kOrderNameKey, orderName}, {kShopKey, shopId}, {kBarKey, barId}, {kLinesKey, rows}};
}

BarMovePlan BarMovePlan::fromJson(const QJsonObject& json)
{
    // A missing or mistyped value reads as empty text, or as 0 for a quantity, so nothing fails
    // until the check after the loop.
    BarMovePlan plan{json.value(kOrderIdKey).toString(), json.value(kOrderNameKey).toString(), json.value(kShopKey).toString(),
        json.value(kBarKey).toString(), {}};
    for (const QJsonValue& row : json.value(kLinesKey).toArray()) {
        const QJsonObject line = row.toObject();
        plan.lines.append({line.value(kVariantKey).toString(), line.value(kItemKey).toString(), line.value(kQuantityKey).toInteger(),
            line.value(kTitleKey).toString()});
    }
    // The order name may be empty, as here it only feeds the entry's label.
    if (plan.orderId.isEmpty() || plan.shopId.isEmpty() || plan.barId.isEmpty() || plan.lines.isEmpty())
        throw Error(QStringLiteral("A move of a sale to the bar kept on this device cannot be read."));
    return plan;
}

OperationEntry BarMovePlan::newEntry(QDateTime now) const
{
    OperationEntry entry;
    entry.kind = kJournalKind;
    entry.id = orderId;
    // The count is of lines, not of units moved.
    entry.label = QStringLiteral("Move %1 to the bar, %2 line(s)").arg(orderName).arg(lines.size());
    entry.startedAt = now;
    entry.updatedAt = now;
    entry.inputs = toJson();
    return entry;
}

} // namespace ravelin
