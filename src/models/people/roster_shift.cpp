/*
 * Turns a planned shift into the map kept in the store and back, and works out its planned length.
 * Reading leans on two sets of readers: those in staff_fields fall back to a default, while the
 * checked ones in stored refuse a value of the wrong kind.
 */
#include "models/people/roster_shift.h"

#include "models/people/staff_fields_p.h"
#include "models/stored_fields.h"

#include <algorithm>
#include <limits>

namespace ravelin {

namespace {

int shiftMinute(const QVariantMap& map, const QString& key)
{
    // Halving the int range keeps end less start within an int: 1073741823 less -1073741824 is
    // exactly 2147483647. An absent minute reads as 0.
    const qint64 value = stored::checkedWhole(map, key).value_or(0);
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
}

} // namespace

int RosterShift::plannedMinutes() const { return std::max(0, endMinute - startMinute - breakMinutes); }

QVariantMap RosterShift::toMap() const
{
    QVariantMap map{{kId, id}, {kEmployeeId, employeeId}, {kDate, stored::isoText(date)}, {kStartMinute, startMinute},
        {kEndMinute, endMinute}, {kBreakMinutes, breakMinutes}, {kLastUpdated, stored::isoText(lastUpdated)}};
    stored::putText(map, kNote, note);
    return map;
}

RosterShift RosterShift::fromMap(const QVariantMap& map)
{
    RosterShift shift;
    shift.id = staff_fields::anyText(map, kId);
    shift.employeeId = staff_fields::anyText(map, kEmployeeId);
    shift.date = staff_fields::timeOrEpoch(map, kDate);
    shift.startMinute = shiftMinute(map, kStartMinute);
    shift.endMinute = shiftMinute(map, kEndMinute);
    shift.breakMinutes = shiftMinute(map, kBreakMinutes);
    shift.note = stored::checkedText(map, kNote);
    shift.lastUpdated = staff_fields::timeOrEpoch(map, kLastUpdated);
    return shift;
}

} // namespace ravelin
