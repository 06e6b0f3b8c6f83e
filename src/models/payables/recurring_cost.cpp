/*
 * Converts a recurring cost to and from its stored map. Category and the estimate mark are written
 * only when set, and fromMap is built to read maps that lack them.
 */
#include "models/payables/recurring_cost.h"

#include "models/stored_fields.h"

namespace ravelin {

QVariantMap RecurringCost::toMap() const
{
    QVariantMap map{{kId, id}, {kName, name}, {kAmount, amount},
        {kFrequency, stored::enumName(frequency, kCostFrequencyNames)}, {kNextDate, stored::isoText(nextDate)},
        {kActive, active}, {kCreatedAt, stored::isoText(createdAt)}};
    if (category)
        map.insert(kCategory, bankCategoryName(*category));
    // A false mark is left out, which reads back as false through the fallback in fromMap.
    if (isEstimate)
        map.insert(kIsEstimate, true);
    return map;
}

RecurringCost RecurringCost::fromMap(const QVariantMap& map)
{
    RecurringCost cost;
    cost.id = stored::text(map, kId);
    cost.name = stored::text(map, kName);
    cost.amount = stored::pounds(map, kAmount);
    cost.frequency = stored::enumValue(map, kFrequency, kCostFrequencyNames, CostFrequency::monthly);
    cost.nextDate = stored::dateTime(map, kNextDate);
    // Passes on whatever text is read, so bankCategoryFromName decides what a missing or unknown
    // name becomes.
    cost.category = bankCategoryFromName(stored::text(map, kCategory));
    cost.isEstimate = stored::flag(map, kIsEstimate, false);
    cost.active = stored::flag(map, kActive, true);
    cost.createdAt = stored::dateTime(map, kCreatedAt);
    return cost;
}

} // namespace ravelin
