#pragma once

#include <QDateTime>
#include <QString>

// Date arithmetic by calendar fields rather than elapsed hours, so that day counts and
// day steps are not disturbed by daylight-saving changes. Results are local time;
// milliseconds are dropped by the steps that keep the time of day.
namespace ravelin::CalendarDays {

// Local midnight of the value's calendar date (in the zone the value is held in).
QDateTime dayOf(const QDateTime& value);
// n calendar days later at the same wall-clock hour, minute and second.
QDateTime addDays(const QDateTime& value, int n);
// Whole calendar days from one date to another, counted on UTC midnights.
int daysBetween(const QDateTime& from, const QDateTime& to);
// n calendar months later, same day number: a day the target month lacks carries into
// the next month (31 January plus one month is 3 March), unlike QDate::addMonths.
QDateTime addMonths(const QDateTime& value, int n);
// Local midnight of the Monday of the value's week.
QDateTime mondayOf(const QDateTime& value);
// count business days later (Saturdays and Sundays skipped, the start never counted).
QDateTime addBusinessDays(const QDateTime& start, int count);
// The value's calendar date as "yyyy-MM-dd" (in the zone the value is held in): the
// text of a day that compares as the days do.
QString dayText(const QDateTime& value);
// The value's month as "yyyy-MM": the key of monthly sums, which sorts as the months do.
QString monthText(const QDateTime& value);

} // namespace ravelin::CalendarDays
