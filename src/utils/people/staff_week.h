#pragma once

#include "models/people/roster_shift.h"
#include "models/people/time_entry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The week of the staff screens: Monday at local midnight and the six calendar days
// after it, and the per-person, per-day cells that the hours and the rota share.
namespace ravelin::staff_week {

// The seven days from the week's start, by calendar days.
QList<QDateTime> weekDays(const QDateTime& weekStart);
// The key of one person's day: the employee id, "|" and the day as yyyy-MM-dd.
QString cellKey(const QString& employeeId, const QDateTime& day);
QString cellKey(const QString& employeeId, const QDate& day);
// The employee id of a cell's key.
QString employeeOfCellKey(const QString& key);

// Worked minutes by cell: each entry's minutes on its employee's day (an open entry
// adds its 0).
QHash<QString, int> minutesByCell(const QList<TimeEntry>& entries);
// Rostered minutes by cell: each shift's planned minutes on its employee's day.
QHash<QString, int> rosteredByCell(const QList<RosterShift>& shifts);

// One employee's week: rostered and worked hours and the worked less the rostered.
struct StaffWeekTotals {
    double rosteredHours = 0;
    double varianceHours = 0;
    double workedHours = 0;

    bool operator==(const StaffWeekTotals&) const = default;
};

// The week's totals of one employee; a missing cell counts 0.
StaffWeekTotals staffWeekTotals(const QString& employeeId, const QHash<QString, int>& rosteredByCell,
    const QDateTime& weekStart, const QHash<QString, int>& workedByCell);

} // namespace ravelin::staff_week
