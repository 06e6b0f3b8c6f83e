/*
 * Reads and writes the spot check settings, bringing stored values into range on the way in, so a
 * config from fromMap holds an allowed item count and sorted, distinct weekdays.
 */
#include "models/stock/spot_check_config.h"

#include "models/stored_fields.h"

#include <algorithm>

namespace ravelin {

namespace {

// A stored list element read by the one rule for whole numbers.
std::optional<qint64> wholeElement(const QVariant& value)
{
    // The reader takes a map and a key, so the element is wrapped in a map of one entry and looked
    // up under the same key.
    return stored::optionalWhole(QVariantMap{{QString(), value}}, QString());
}

} // namespace

int SpotCheckConfig::clampedItemCount(qint64 count)
{
    // Clamped while still 64 bits wide, then narrowed: 5000000000 gives 50 instead of wrapping to
    // some other int.
    return int(std::clamp<qint64>(count, kMinItemCount, kMaxItemCount));
}

QVariantMap SpotCheckConfig::toMap() const
{
    QVariantList days;
    for (const int day : enabledDays)
        days.append(qint64(day));
    QVariantList locations;
    for (const QString& id : enabledLocationIds)
        locations.append(id);
    return {{kEnabledLocationIds, locations}, {kItemCount, qint64(itemCount)}, {kEnabledDays, days}};
}

SpotCheckConfig SpotCheckConfig::fromMap(const QVariantMap& map)
{
    SpotCheckConfig config;
    config.enabledLocationIds = stored::textList(map, kEnabledLocationIds);
    if (const std::optional<qint64> count = stored::optionalWhole(map, kItemCount))
        config.itemCount = clampedItemCount(*count);
    const QVariant days = map.value(kEnabledDays);
    // A stored list replaces the default days even when it is empty, which means no day is
    // enabled.
    if (days.typeId() == QMetaType::QVariantList) {
        config.daysStored = true;
        config.enabledDays.clear();
        for (const QVariant& day : days.toList()) {
            // An unreadable element becomes 0 and the range test drops it. A stored [6, 2, 9, 2]
            // ends up as [2, 6].
            const qint64 number = wholeElement(day).value_or(0);
            if (number >= 1 && number <= 7 && !config.enabledDays.contains(int(number)))
                config.enabledDays.append(int(number));
        }
        std::sort(config.enabledDays.begin(), config.enabledDays.end());
    }
    return config;
}

} // namespace ravelin
