/*
 * Turns a dated stock value into its stored map and back, and makes the local-day key that the ids
 * are built from. toMap and fromMap share the field keys and the source names.
 */
#include "models/stock/inventory_valuation.h"

#include "models/stored_fields.h"
#include "utils/calendar_days.h"

#include <array>

namespace ravelin {

namespace {
constexpr std::array<const char*, 2> kValuationSourceNames{"autoSnapshot", "manual"};
} // namespace

QVariantMap InventoryValuation::toMap() const
{
    QVariantMap map{{kDate, stored::isoText(date)}, {kAtCost, atCost},
        {kSource, stored::enumName(source, kValuationSourceNames)}};
    // An empty note is left out just as an absent one is, so the map does not tell the two apart.
    if (note && !note->isEmpty())
        map.insert(kNote, *note);
    return map;
}

InventoryValuation InventoryValuation::fromMap(const QString& id, const QVariantMap& map)
{
    InventoryValuation valuation;
    valuation.id = id;
    valuation.date = stored::requiredDateTime(map, kDate);
    valuation.atCost = stored::pounds(map, kAtCost);
    valuation.source = stored::enumValue(map, kSource, kValuationSourceNames, InventoryValuationSource::manual);
    valuation.note = stored::optionalText(map, kNote);
    return valuation;
}

// Local time comes first: 23:30 UTC on 30 June belongs to 1 July where the clock is an hour ahead.
QString InventoryValuation::dateKey(const QDateTime& at) { return CalendarDays::dayText(at.toLocalTime()); }

} // namespace ravelin
