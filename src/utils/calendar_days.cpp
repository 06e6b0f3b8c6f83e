/*
 * Steps and compares dates by their calendar fields. addDays and addMonths change one field and
 * let fromFields carry what runs over; mondayOf and addBusinessDays build on addDays.
 */
#include "utils/calendar_days.h"

namespace ravelin::CalendarDays {

namespace {

// Local time from calendar fields whose month and day may run past their ranges.
QDateTime fromFields(int year, int month, int day, const QTime& time)
{
    // Counts months from zero: month 14 of 2024 gives 24301, which is year 2025 with 1 left over,
    // so February.
    const int months = year * 12 + (month - 1);
    // For negative counts the year is rounded down and the month still falls in 1 to 12.
    const QDate first(months / 12 - (months < 0 && months % 12 != 0 ? 1 : 0), ((months % 12) + 12) % 12 + 1, 1);
    return QDateTime(first.addDays(day - 1), time, Qt::LocalTime);
}

QTime wallClock(const QDateTime& value)
{
    const QTime t = value.time();
    return QTime(t.hour(), t.minute(), t.second());
}

} // namespace

QDateTime dayOf(const QDateTime& value) { return QDateTime(value.date(), QTime(0, 0), Qt::LocalTime); }

QDateTime addDays(const QDateTime& value, int n)
{
    const QDate d = value.date();
    return fromFields(d.year(), d.month(), d.day() + n, wallClock(value));
}

int daysBetween(const QDateTime& from, const QDateTime& to)
{
    const QDateTime a(from.date(), QTime(0, 0), Qt::UTC);
    const QDateTime b(to.date(), QTime(0, 0), Qt::UTC);
    // A UTC day has 86400 seconds, so the division is exact; the result is negative when to is the
    // earlier date.
    return int(a.secsTo(b) / 86400);
}

QDateTime addMonths(const QDateTime& value, int n)
{
    const QDate d = value.date();
    return fromFields(d.year(), d.month() + n, d.day(), wallClock(value));
}

QDateTime mondayOf(const QDateTime& value)
{
    const QDateTime day = dayOf(value);
    // Qt numbers Monday 1 and Sunday 7, so a Sunday goes back 6 days.
    return addDays(day, 1 - day.date().dayOfWeek());
}

QDateTime addBusinessDays(const QDateTime& start, int count)
{
    QDateTime current = start;
    int counted = 0;
    // A count of zero or less returns the start unchanged. One day from a Friday passes Saturday
    // and Sunday uncounted and ends on Monday.
    while (counted < count) {
        current = addDays(current, 1);
        if (current.date().dayOfWeek() < 6)
            ++counted;
    }
    return current;
}

QString dayText(const QDateTime& value) { return value.date().toString(QStringLiteral("yyyy-MM-dd")); }

QString monthText(const QDateTime& value) { return value.date().toString(QStringLiteral("yyyy-MM")); }

} // namespace ravelin::CalendarDays
