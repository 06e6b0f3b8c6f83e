/*
 * Adds up minutes per employee and day under text keys, then reads a rostered and a worked hash
 * back together to total one week. The totals work because cellKey alone builds the keys, both
 * when the hashes are filled and when they are read. The day part has a fixed length, which lets
 * employeeOfCellKey recover the id by length.
 */
#include "utils/people/staff_week.h"

#include "utils/calendar_days.h"

#include <algorithm>

namespace ravelin::staff_week {

namespace {

// The "|" and the day as yyyy-MM-dd after the employee id of a cell's key.
constexpr qsizetype kKeyDayLength = 11;

// Fills the buffer from the right, so 7 at width 2 gives "07". The width may be at most 4, the
// size of the buffer; higher digits that do not fit are dropped.
void appendDigits(QString& text, int value, int width)
{
    QChar digits[4];
    for (int i = width - 1; i >= 0; --i) {
        digits[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    text.append(digits, width);
}

} // namespace

QList<QDateTime> weekDays(const QDateTime& weekStart)
{
    QList<QDateTime> days;
    days.reserve(7);
    for (int i = 0; i < 7; ++i)
        days.append(CalendarDays::dayOf(CalendarDays::addDays(weekStart, i)));
    return days;
}

QString cellKey(const QString& employeeId, const QDate& day)
{
    QString key;
    key.reserve(employeeId.size() + kKeyDayLength);
    key.append(employeeId);
    key.append(u'|');
    appendDigits(key, day.year(), 4);
    key.append(u'-');
    appendDigits(key, day.month(), 2);
    key.append(u'-');
    appendDigits(key, day.day(), 2);
    return key;
}

QString cellKey(const QString& employeeId, const QDateTime& day) { return cellKey(employeeId, day.date()); }

// Cuts by length and does not search for "|", so an id that contains that character survives. The
// min turns a key shorter than the day part into an empty id, as chopped must not be asked for
// more than the size.
QString employeeOfCellKey(const QString& key) { return key.chopped(std::min(key.size(), kKeyDayLength)); }

QHash<QString, int> minutesByCell(const QList<TimeEntry>& entries)
{
    QHash<QString, int> cells;
    cells.reserve(entries.size());
    for (const TimeEntry& entry : entries)
        cells[cellKey(entry.employeeId, entry.date)] += entry.minutes;
    return cells;
}

QHash<QString, int> rosteredByCell(const QList<RosterShift>& shifts)
{
    QHash<QString, int> cells;
    cells.reserve(shifts.size());
    for (const RosterShift& shift : shifts)
        cells[cellKey(shift.employeeId, shift.date)] += shift.plannedMinutes();
    return cells;
}

StaffWeekTotals staffWeekTotals(const QString& employeeId, const QHash<QString, int>& rosteredByCell,
    const QDateTime& weekStart, const QHash<QString, int>& workedByCell)
{
    qint64 rostered = 0;
    qint64 worked = 0;
    for (const QDateTime& day : weekDays(weekStart)) {
        const QString key = cellKey(employeeId, day);
        // value gives 0 for a day without a cell and does not insert one.
        rostered += rosteredByCell.value(key);
        worked += workedByCell.value(key);
    }
    // Minutes become hours only here: 2250 rostered and 2400 worked give 37.5, 2.5 and 40.
    return {rostered / 60.0, (worked - rostered) / 60.0, worked / 60.0};
}

} // namespace ravelin::staff_week
