#include "models/payables/recurring_cost.h"

#include "models/stored_fields.h"

namespace ravelin {

namespace {
namespace key {
const QString id = QStringLiteral("id");
const QString name = QStringLiteral("name");
const QString amount = QStringLiteral("amount");
const QString frequency = QStringLiteral("frequency");
const QString nextDate = QStringLiteral("nextDate");
const QString category = QStringLiteral("category");
const QString isEstimate = QStringLiteral("isEstimate");
const QString active = QStringLiteral("active");
const QString createdAt = QStringLiteral("createdAt");
} // namespace key
} // namespace

QVariantMap RecurringCost::toMap() const
{
    QVariantMap map{{key::id, id}, {key::name, name}, {key::amount, amount},
        {key::frequency, stored::enumName(frequency, kCostFrequencyNames)}, {key::nextDate, stored::isoText(nextDate)},
        {key::active, active}, {key::createdAt, stored::isoText(createdAt)}};
    if (category)
        map.insert(key::category, bankCategoryName(*category));
    if (isEstimate)
        map.insert(key::isEstimate, true);
    return map;
}

RecurringCost RecurringCost::fromMap(const QVariantMap& map)
{
    RecurringCost cost;
    cost.id = stored::text(map, key::id);
    cost.name = stored::text(map, key::name);
    cost.amount = stored::pounds(map, key::amount);
    cost.frequency = stored::enumValue(map, key::frequency, kCostFrequencyNames, CostFrequency::monthly);
    cost.nextDate = stored::dateTime(map, key::nextDate);
    cost.category = bankCategoryFromName(stored::text(map, key::category));
    cost.isEstimate = stored::flag(map, key::isEstimate, false);
    cost.active = stored::flag(map, key::active, true);
    cost.createdAt = stored::dateTime(map, key::createdAt);
    return cost;
}

} // namespace ravelin
