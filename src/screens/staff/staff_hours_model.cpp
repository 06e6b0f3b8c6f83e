/*
 * Turns a week's minutes per employee and day into the grid's texts and inks, and finds which rows
 * new figures touch. show rebuilds everything through showAll when showsFrame rejects the
 * employees or days; otherwise markChangedRows compares the minute tables and only the marked rows
 * and the totals are worked out again. worked_, rostered_, rowOfEmployee_ and dayMinutes_ describe
 * the cells now shown, so they must be brought up to date along with them. Sums are kept in whole
 * minutes and divided by 60 only for showing.
 */
#include "screens/staff/staff_hours_model.h"

#include "screens/staff/staff_look.h"
#include "utils/people/staff_week.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace ravelin::staff {

namespace {

const CellLine kNoHours{QStringLiteral("\u00b7"), Ink::muted};
const QString kDash = QStringLiteral("\u2014");

HoursCell dayCell(int workedMinutes, int rosteredMinutes)
{
    HoursCell cell;
    cell.first = workedMinutes > 0 ? CellLine{twoDecimals(workedMinutes / 60.0), Ink::plain, true} : kNoHours;
    if (rosteredMinutes > 0) {
        // Both figures must be present to differ: 450 minutes worked against 480 rostered turns
        // the rota line to warning, while a day with nothing worked keeps it muted.
        const bool differs = workedMinutes >= 1 && rosteredMinutes >= 1 && workedMinutes != rosteredMinutes;
        cell.second = CellLine{QLatin1Char('(') + twoDecimals(rosteredMinutes / 60.0) + QLatin1Char(')'),
            differs ? Ink::warning : Ink::muted};
    }
    return cell;
}

} // namespace

StaffHoursModel::StaffHoursModel(QObject* parent) : WeekGridModel(parent) {}

// Appends the cells in the order of the Column enum, so days must hold seven entries: one name,
// seven days and two sums make the ten columns.
StaffHoursModel::EmployeeRow StaffHoursModel::employeeRow(const Employee& employee, const QList<QDateTime>& days,
    const QHash<QString, int>& workedByCell, const QHash<QString, int>& rosteredByCell)
{
    EmployeeRow row;
    row.cells.reserve(columnCount_);
    row.dayMinutes.reserve(days.size());
    // A missing rate and a rate of 0 are treated alike, and both show as salaried.
    const double rate = employee.hourlyRate.value_or(0);
    row.cells.append(HoursCell{{employee.name},
        CellLine{rate > 0 ? QStringLiteral("\u00a3") + twoDecimals(rate) + QStringLiteral("/h") : QStringLiteral("salaried"),
            Ink::muted}});
    int workedMinutes = 0;
    int rosteredMinutes = 0;
    for (const QDateTime& day : days) {
        // A day without an entry in a table counts as 0 minutes.
        const QString key = staff_week::cellKey(employee.id, day);
        const int worked = workedByCell.value(key);
        const int rostered = rosteredByCell.value(key);
        workedMinutes += worked;
        rosteredMinutes += rostered;
        row.dayMinutes.append(worked);
        row.cells.append(dayCell(worked, rostered));
    }
    row.cells.append(HoursCell{workedMinutes != 0
            ? CellLine{twoDecimals(workedMinutes / 60.0) + QLatin1Char('h'), Ink::plain, true}
            : CellLine{kDash}});
    row.cells.append(vsRotaCell(workedMinutes / 60.0, rosteredMinutes / 60.0));
    return row;
}

HoursCell StaffHoursModel::vsRotaCell(double workedHours, double rosteredHours)
{
    // With nothing rostered there is no plan to compare with, so the dash stands even when hours
    // were worked.
    if (rosteredHours == 0)
        return {{kDash, Ink::muted}};
    const double variance = workedHours - rosteredHours;
    // A quarter of an hour either way is the limit: 38.5 hours against 40 is -1.5 and bad, 40.25
    // is +0.25 and warning, 40.1 is still good though its difference is shown.
    const Ink ink = variance <= -0.25 ? Ink::bad : variance >= 0.25 ? Ink::warning : Ink::good;
    // One minute is about 0.017 hours, so for whole minutes only equal sums fall below 0.005; the
    // margin absorbs floating-point rounding.
    if (std::abs(variance) < 0.005)
        return {{QStringLiteral("on plan"), ink}};
    return {{(variance > 0 ? QStringLiteral("+") : QString()) + twoDecimals(variance) + QLatin1Char('h'), ink}};
}

// Reads dayMinutes_, which must already hold the new minutes, with at least dayCount entries for
// each row.
QList<HoursCell> StaffHoursModel::totalsRow(qsizetype dayCount) const
{
    QList<int> dayMinutes(dayCount, 0);
    for (const QList<int>& minutes : dayMinutes_) {
        for (qsizetype d = 0; d < dayCount; ++d)
            dayMinutes[d] += minutes[d];
    }
    QList<HoursCell> row;
    row.reserve(columnCount_);
    row.append(HoursCell{{QStringLiteral("Total"), Ink::plain, true}});
    int weekMinutes = 0;
    for (const int minutes : std::as_const(dayMinutes)) {
        weekMinutes += minutes;
        row.append(HoursCell{minutes > 0 ? CellLine{twoDecimals(minutes / 60.0), Ink::plain, true} : kNoHours});
    }
    row.append(HoursCell{{twoDecimals(weekMinutes / 60.0) + QLatin1Char('h'), Ink::plain, true}});
    // The totals have no comparison with the rota, but the empty cell keeps the row at ten
    // columns.
    row.append(HoursCell{});
    return row;
}

void StaffHoursModel::show(const Week& week)
{
    const QList<QDateTime> days = staff_week::weekDays(week.monday);
    if (!showsFrame(week.employees, days)) {
        showAll(week, days);
        return;
    }
    QList<bool> changed(employees_.size(), false);
    // The comparison needs the old tables, so both are marked before either is replaced.
    markChangedRows(worked_, week.workedByCell, changed);
    markChangedRows(rostered_, week.rosteredByCell, changed);
    worked_ = week.workedByCell;
    rostered_ = week.rosteredByCell;
    QList<std::pair<int, QList<HoursCell>>> rows;
    for (int row = 0; row < changed.size(); ++row) {
        if (!changed[row])
            continue;
        EmployeeRow next = employeeRow(employees_[row], days_, worked_, rostered_);
        dayMinutes_[row] = std::move(next.dayMinutes);
        rows.append({row, std::move(next.cells)});
    }
    // Worked out after the loop has renewed dayMinutes_. The totals sit in the row after the last
    // employee.
    if (!rows.isEmpty())
        rows.append({int(employees_.size()), totalsRow(days_.size())});
    // Called even when no row changed, so that a new today is still passed on.
    showRows(week.today, std::move(rows));
}

void StaffHoursModel::showAll(const Week& week, const QList<QDateTime>& days)
{
    QList<QList<HoursCell>> cells;
    cells.reserve(week.employees.size() + 1);
    dayMinutes_.clear();
    dayMinutes_.reserve(week.employees.size());
    rowOfEmployee_.clear();
    for (const Employee& employee : week.employees) {
        EmployeeRow row = employeeRow(employee, days, week.workedByCell, week.rosteredByCell);
        rowOfEmployee_.insert(employee.id, int(cells.size()));
        cells.append(std::move(row.cells));
        dayMinutes_.append(std::move(row.dayMinutes));
    }
    cells.append(totalsRow(days.size()));

    worked_ = week.workedByCell;
    rostered_ = week.rosteredByCell;
    showWeek(week.employees, days, week.today, std::move(cells));
}

void StaffHoursModel::markChangedRows(const QHash<QString, int>& shown, const QHash<QString, int>& next, QList<bool>& rows) const
{
    // Two hashes sharing the same data are equal, which spares the walk through both.
    if (shown.isSharedWith(next))
        return;
    const auto mark = [&](const QString& key) {
        // The tables may hold employees who are not in the grid; their keys find no row and are
        // passed over.
        const int row = rowOfEmployee_.value(staff_week::employeeOfCellKey(key), -1);
        if (row >= 0)
            rows[row] = true;
    };
    for (auto it = next.cbegin(); it != next.cend(); ++it) {
        const auto was = shown.constFind(it.key());
        if (was == shown.cend() || *was != *it)
            mark(it.key());
    }
    // The first pass cannot see a cell that has gone from the new table, so a second one looks for
    // those.
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        if (!next.contains(it.key()))
            mark(it.key());
    }
}

// Gives only the first line's text; the delegate takes the inks, the bold and the second line from
// cell().
QVariant StaffHoursModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cells_[index.row()][index.column()].first.text;
}

QVariant StaffHoursModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    if (isDayColumn(section) && section < worked) {
        if (role != Qt::DisplayRole)
            return dayHeaderLook(section, role);
        const QDate day = days_[section - firstDay].date();
        // The weekday stands over the day of the month, as "Mon" above "3".
        return britishLocale().toString(day, QStringLiteral("ddd")) + QLatin1Char('\n') + QString::number(day.day());
    }
    switch (role) {
    case Qt::DisplayRole:
        return section == worked ? QStringLiteral("Worked") : section == vsRota ? QStringLiteral("vs rota") : QString();
    case Qt::FontRole: {
        if (section != worked)
            return {};
        QFont font = QGuiApplication::font();
        font.setBold(true);
        return font;
    }
    case Qt::ForegroundRole:
        return section == vsRota ? QVariant(QGuiApplication::palette().color(QPalette::PlaceholderText)) : QVariant();
    default:
        return {};
    }
}

// Read from the minutes and not from the cell's text, so nothing is lost to rounding. The row must
// be an employee's, since the totals row has no entry in employees_.
double StaffHoursModel::workedHoursAt(int row, int column) const
{
    return worked_.value(staff_week::cellKey(employees_[row].id, dayAt(column))) / 60.0;
}

} // namespace ravelin::staff
