/*
 * Converts the record of an employee's open time entry to and from its stored map, treating an
 * empty entry id as none.
 */
#include "models/people/clock_guard.h"

#include "models/people/staff_fields_p.h"
#include "models/stored_fields.h"

namespace ravelin {

QVariantMap ClockGuard::toMap() const
{
    return {{kEmployeeId, employeeId}, {kOpenEntryId, stored::nullable(openEntryId)},
        {kLastUpdated, stored::isoText(lastUpdated)}};
}

ClockGuard ClockGuard::fromMap(const QVariantMap& map)
{
    ClockGuard guard;
    guard.employeeId = staff_fields::anyText(map, kEmployeeId);
    guard.openEntryId = stored::optionalText(map, kOpenEntryId);
    // Callers test only whether openEntryId is present, so an empty text must not pass for an open
    // entry.
    if (guard.openEntryId && guard.openEntryId->isEmpty())
        guard.openEntryId.reset();
    guard.lastUpdated = staff_fields::timeOrEpoch(map, kLastUpdated);
    return guard;
}

} // namespace ravelin
