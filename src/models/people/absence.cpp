/*
 * Works out how an absence falls on the calendar and converts it to and from its stored map. The
 * day arithmetic drops the time of day first, and fractionInPeriod builds on calendarDays for its
 * divisor. Types and statuses have two sets of texts: names for storage and labels for display.
 */
#include "models/people/absence.h"

#include "models/people/staff_fields_p.h"
#include "models/stored_fields.h"
#include "platform/ids.h"

#include <algorithm>

namespace ravelin {

QString Absence::newId() { return platform::uuidV4(); }

// daysTo counts the steps between two dates, so one is added to include both ends: 3 to 5 March is
// 2 + 1 = 3 days.
int Absence::calendarDays() const { return int(startDate.date().daysTo(endDate.date())) + 1; }

bool Absence::covers(const QDateTime& date) const
{
    // Without the time, 17:00 on the last day still lies within an absence that ends at that day's
    // midnight.
    const QDate day = date.date();
    return day >= startDate.date() && day <= endDate.date();
}

double Absence::fractionInPeriod(const QDateTime& periodStart, const QDateTime& periodEnd) const
{
    const int total = calendarDays();
    // The overlap runs from the later start to the earlier end; when the two do not meet, last
    // comes before first.
    const QDate first = std::max(startDate.date(), periodStart.date());
    const QDate last = std::min(endDate.date(), periodEnd.date());
    // Also keeps an absence that ends before it starts from reaching the division with a total of
    // 0 or less.
    if (total <= 0 || last < first)
        return 0;
    // For 29 January to 2 February, 5 days, a February period overlaps on 2 days and gives 2 / 5 =
    // 0.4; January gives 0.6.
    return std::min(1.0, double(first.daysTo(last) + 1) / total);
}

QString Absence::typeLabel() const { return stored::enumName(type, kAbsenceTypeLabels); }

QString Absence::statusLabel() const { return stored::enumName(status, kAbsenceStatusLabels); }

QVariantMap Absence::toMap() const
{
    QVariantMap map{{kId, id}, {kEmployeeId, employeeId}, {kType, stored::enumName(type, kAbsenceTypeNames)},
        {kStartDate, stored::isoText(startDate)}, {kEndDate, stored::isoText(endDate)}, {kDays, days},
        {kStatus, stored::enumName(status, kAbsenceStatusNames)}, {kLastUpdated, stored::isoText(lastUpdated)}};
    stored::putPounds(map, kHours, hours);
    stored::putText(map, kNote, note);
    stored::putText(map, kRecordedByName, recordedByName);
    return map;
}

Absence Absence::fromMap(const QVariantMap& map)
{
    Absence absence;
    absence.id = staff_fields::anyText(map, kId);
    absence.employeeId = staff_fields::anyText(map, kEmployeeId);
    absence.type = stored::enumValue(map, kType, kAbsenceTypeNames, AbsenceType::holiday);
    absence.startDate = staff_fields::timeOrEpoch(map, kStartDate);
    // Falls back on the start read just above, so the start has to be read first.
    absence.endDate = staff_fields::optionalTime(map, kEndDate).value_or(absence.startDate);
    absence.days = stored::checkedPounds(map, kDays).value_or(0);
    absence.hours = stored::checkedPounds(map, kHours);
    absence.status = stored::enumValue(map, kStatus, kAbsenceStatusNames, AbsenceStatus::approved);
    absence.note = stored::checkedText(map, kNote);
    absence.recordedByName = stored::checkedText(map, kRecordedByName);
    absence.lastUpdated = staff_fields::optionalTime(map, kLastUpdated).value_or(QDateTime::currentDateTime());
    return absence;
}

} // namespace ravelin
