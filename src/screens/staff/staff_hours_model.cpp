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
        const bool differs = workedMinutes >= 1 && rosteredMinutes >= 1 && workedMinutes != rosteredMinutes;
        cell.second = CellLine{QLatin1Char('(') + twoDecimals(rosteredMinutes / 60.0) + QLatin1Char(')'),
            differs ? Ink::warning : Ink::muted};
    }
    return cell;
}

} // namespace

StaffHoursModel::StaffHoursModel(QObject* parent) : WeekGridModel(parent) {}

QList<HoursCell> StaffHoursModel::employeeRow(const Employee& employee, const QList<QDateTime>& days,
    const QHash<QString, int>& workedByCell, const QHash<QString, int>& rosteredByCell)
{
    QList<HoursCell> row;
    row.reserve(columnCount_);
    const double rate = employee.hourlyRate.value_or(0);
    row.append(HoursCell{{employee.name}, CellLine{rate > 0 ? QStringLiteral("\u00a3") + twoDecimals(rate) + QStringLiteral("/h")
                                                   : QStringLiteral("salaried"),
                                     Ink::muted}});
    int workedMinutes = 0;
    int rosteredMinutes = 0;
    for (const QDateTime& day : days) {
        const QString key = staff_week::cellKey(employee.id, day);
        const int worked = workedByCell.value(key);
        const int rostered = rosteredByCell.value(key);
        workedMinutes += worked;
        rosteredMinutes += rostered;
        row.append(dayCell(worked, rostered));
    }
    row.append(HoursCell{workedMinutes != 0 ? CellLine{twoDecimals(workedMinutes / 60.0) + QLatin1Char('h'), Ink::plain, true}
                                   : CellLine{kDash}});
    row.append(vsRotaCell(workedMinutes / 60.0, rosteredMinutes / 60.0));
    return row;
}

HoursCell StaffHoursModel::vsRotaCell(double workedHours, double rosteredHours)
{
    if (rosteredHours == 0)
        return {{kDash, Ink::muted}};
    const double variance = workedHours - rosteredHours;
    const Ink ink = variance <= -0.25 ? Ink::bad : variance >= 0.25 ? Ink::warning : Ink::good;
    if (std::abs(variance) < 0.005)
        return {{QStringLiteral("on plan"), ink}};
    return {{(variance > 0 ? QStringLiteral("+") : QString()) + twoDecimals(variance) + QLatin1Char('h'), ink}};
}

QList<HoursCell> StaffHoursModel::totalsRow(
    const QList<Employee>& employees, const QList<QDateTime>& days, const QHash<QString, int>& workedByCell)
{
    QList<HoursCell> row;
    row.reserve(columnCount_);
    row.append(HoursCell{{QStringLiteral("Total"), Ink::plain, true}});
    int weekMinutes = 0;
    for (const QDateTime& day : days) {
        int minutes = 0;
        for (const Employee& employee : employees)
            minutes += workedByCell.value(staff_week::cellKey(employee.id, day));
        weekMinutes += minutes;
        row.append(HoursCell{minutes > 0 ? CellLine{twoDecimals(minutes / 60.0), Ink::plain, true} : kNoHours});
    }
    row.append(HoursCell{{twoDecimals(weekMinutes / 60.0) + QLatin1Char('h'), Ink::plain, true}});
    row.append(HoursCell{});
    return row;
}

void StaffHoursModel::show(const Week& week)
{
    const QList<QDateTime> days = staff_week::weekDays(week.monday);
    QList<QList<HoursCell>> cells;
    cells.reserve(week.employees.size() + 1);
    for (const Employee& employee : week.employees)
        cells.append(employeeRow(employee, days, week.workedByCell, week.rosteredByCell));
    cells.append(totalsRow(week.employees, days, week.workedByCell));

    worked_ = week.workedByCell;
    showWeek(week.employees, days, week.today, std::move(cells));
}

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

double StaffHoursModel::workedHoursAt(int row, int column) const
{
    return worked_.value(staff_week::cellKey(employees_[row].id, dayAt(column))) / 60.0;
}

} // namespace ravelin::staff
