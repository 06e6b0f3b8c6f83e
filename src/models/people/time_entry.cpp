/*
 * Measures clocked time and moves time entries to and from their stored maps. minutesAsOf and
 * closedAt share one measure, so an open entry's running figure at a moment equals what closing it
 * then would record. Reading replaces bad fields with defaults, so one damaged field does not lose
 * the entry.
 */
#include "models/people/time_entry.h"

#include "models/people/staff_fields_p.h"
#include "models/stored_fields.h"

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

int wholeMinutesBetween(const QDateTime& from, const QDateTime& to)
{
    // Seconds are cut to whole minutes, so 119 seconds count as 1. A moment before the start gives
    // 0, and the cap comes before the narrowing to int.
    const qint64 minutes = std::max<qint64>(0, from.secsTo(to) / 60);
    return int(std::min<qint64>(minutes, std::numeric_limits<int>::max()));
}

// Absence is kept apart from a stored 0: fromMap turns it into 0 for the minutes but leaves
// originalMinutes empty, meaning no correction. Values beyond int are clamped to its limits.
std::optional<int> entryMinutes(const QVariantMap& map, const QString& key)
{
    const std::optional<qint64> value = stored::optionalWhole(map, key);
    if (!value)
        return std::nullopt;
    return int(std::clamp<qint64>(*value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int TimeEntry::minutesAsOf(const QDateTime& moment) const
{
    if (!isOpen())
        return minutes;
    return wholeMinutesBetween(*clockInAt, moment);
}

TimeEntry TimeEntry::closedAt(const QDateTime& moment, const std::optional<QString>& recorder) const
{
    // Works on a copy, so this entry stays open until the caller replaces it. The day, source and
    // note carry over unchanged.
    TimeEntry closed = *this;
    closed.clockOutAt = moment;
    closed.lastUpdated = moment;
    closed.minutes = clockInAt ? wholeMinutesBetween(*clockInAt, moment) : 0;
    if (recorder)
        closed.recordedByName = recorder;
    return closed;
}

QVariantMap TimeEntry::toMap() const
{
    // The explicit null for the clock-out reads back as none, so an open entry is still open after
    // a round trip. An absent clock-in gets no such null here.
    QVariantMap map{{kId, id}, {kEmployeeId, employeeId}, {kDate, stored::isoText(date)}, {kMinutes, minutes},
        {kSource, stored::enumName(source, kTimeEntrySourceNames)},
        {kClockOutAt, clockOutAt ? QVariant(stored::isoText(*clockOutAt)) : QVariant::fromValue(nullptr)},
        {kLastUpdated, stored::isoText(lastUpdated)}};
    stored::putDateTime(map, kClockInAt, clockInAt);
    if (originalMinutes)
        map.insert(kOriginalMinutes, *originalMinutes);
    stored::putText(map, kNote, note);
    stored::putText(map, kRecordedByName, recordedByName);
    return map;
}

TimeEntry TimeEntry::fromMap(const QVariantMap& map)
{
    TimeEntry entry;
    entry.id = staff_fields::anyText(map, kId);
    entry.employeeId = staff_fields::anyText(map, kEmployeeId);
    entry.date = staff_fields::timeOrEpoch(map, kDate);
    entry.minutes = entryMinutes(map, kMinutes).value_or(0);
    entry.source = stored::enumValue(map, kSource, kTimeEntrySourceNames, TimeEntrySource::manual);
    entry.clockInAt = staff_fields::optionalTime(map, kClockInAt);
    entry.clockOutAt = staff_fields::optionalTime(map, kClockOutAt);
    entry.originalMinutes = entryMinutes(map, kOriginalMinutes);
    entry.note = stored::optionalText(map, kNote);
    entry.recordedByName = stored::optionalText(map, kRecordedByName);
    entry.lastUpdated = staff_fields::timeOrEpoch(map, kLastUpdated);
    return entry;
}

} // namespace ravelin
