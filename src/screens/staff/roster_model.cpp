#include "screens/staff/roster_model.h"

#include "screens/staff/staff_look.h"
#include "utils/people/staff_week.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>

#include <cmath>

namespace ravelin::staff {

namespace {

constexpr double kContractMargin = 0.25;

QString contractText(double hours)
{
    const bool whole = std::floor(hours) == hours;
    return QStringLiteral("contract ") + QString::number(hours, 'f', whole ? 0 : 1) + QLatin1Char('h');
}

RosterShiftCell nameCell(const Employee& employee)
{
    RosterShiftCell cell;
    cell.text = employee.name;
    cell.bold = true;
    if (employee.contractedHoursPerWeek)
        cell.detail = contractText(*employee.contractedHoursPerWeek);
    return cell;
}

RosterShiftCell coverChip(int on)
{
    RosterShiftCell cell;
    cell.chip = true;
    cell.text = on > 0 ? QString::number(on) + QStringLiteral(" on") : QStringLiteral("nobody");
    cell.tone = on > 0 ? StatusTone::neutral : StatusTone::bad;
    return cell;
}

} // namespace

RosterModel::RosterModel(QObject* parent) : WeekGridModel(parent) {}

RosterShiftCell RosterModel::dayCell(const QList<RosterShift>& shifts, const std::optional<Absence>& absence)
{
    RosterShiftCell cell;
    for (const RosterShift& shift : shifts) {
        cell.shifts.append({clockText(shift.startMinute) + QStringLiteral("\u2013") + clockText(shift.endMinute),
            shift.breakMinutes > 0 ? QStringLiteral("\u2212") + QString::number(shift.breakMinutes) + QStringLiteral("m break")
                                   : QString()});
    }
    if (!absence) {
        if (shifts.isEmpty()) {
            cell.text = QStringLiteral("\u00b7");
            cell.muted = true;
        }
        return cell;
    }
    cell.text = absence->typeLabel();
    if (shifts.isEmpty()) {
        cell.background = StatusTone::neutral;
    } else {
        cell.text += QStringLiteral(" \u2014 clash");
        cell.tone = StatusTone::bad;
        cell.background = StatusTone::bad;
    }
    return cell;
}

RosterShiftCell RosterModel::plannedCell(int plannedMinutes, std::optional<double> contractedHours)
{
    RosterShiftCell cell;
    const double hours = plannedMinutes / 60.0;
    cell.text = plannedMinutes != 0 ? twoDecimals(hours) + QLatin1Char('h') : QStringLiteral("\u2014");
    cell.bold = true;
    if (contractedHours) {
        if (hours - *contractedHours > kContractMargin)
            cell.detail = QStringLiteral("over contract");
        else if (*contractedHours - hours > kContractMargin)
            cell.detail = QStringLiteral("under contract");
        if (!cell.detail.isEmpty())
            cell.detailTone = StatusTone::warning;
    }
    return cell;
}

void RosterModel::show(const Week& week)
{
    const QList<QDateTime> days = staff_week::weekDays(week.monday);
    QHash<QString, QList<RosterShift>> byCell;
    for (const RosterShift& shift : week.shifts)
        byCell[staff_week::cellKey(shift.employeeId, shift.date)].append(shift);

    QList<QList<RosterShiftCell>> cells;
    cells.reserve(week.employees.size() + 1);
    QList<int> cover(days.size(), 0);
    for (const Employee& employee : week.employees) {
        QList<RosterShiftCell> row;
        row.reserve(columnCount_);
        row.append(nameCell(employee));
        const QList<Absence> away = week.absences.value(employee.id);
        int plannedMinutes = 0;
        for (int d = 0; d < days.size(); ++d) {
            const QList<RosterShift> shifts = byCell.value(staff_week::cellKey(employee.id, days[d]));
            std::optional<Absence> absence;
            for (const Absence& candidate : away) {
                if (candidate.covers(days[d])) {
                    absence = candidate;
                    break;
                }
            }
            for (const RosterShift& shift : shifts)
                plannedMinutes += shift.plannedMinutes();
            if (!shifts.isEmpty())
                ++cover[d];
            row.append(dayCell(shifts, absence));
        }
        row.append(plannedCell(plannedMinutes, employee.contractedHoursPerWeek));
        cells.append(std::move(row));
    }
    QList<RosterShiftCell> coverRow;
    RosterShiftCell coverName;
    coverName.text = QStringLiteral("Cover");
    coverName.bold = true;
    coverRow.append(coverName);
    for (const int on : cover)
        coverRow.append(coverChip(on));
    coverRow.append(RosterShiftCell{});
    cells.append(std::move(coverRow));

    byCell_ = std::move(byCell);
    showWeek(week.employees, days, week.today, std::move(cells));
}

QList<RosterShift> RosterModel::shiftsAt(int row, int column) const
{
    return byCell_.value(staff_week::cellKey(employees_[row].id, dayAt(column)));
}

QVariant RosterModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return cells_[index.row()][index.column()].text;
}

QVariant RosterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount_)
        return {};
    const bool isDay = isDayColumn(section) && section < planned;
    if (role != Qt::DisplayRole)
        return isDay ? dayHeaderLook(section, role) : QVariant();
    if (isDay)
        return britishLocale().toString(days_[section - firstDay].date(), QStringLiteral("ddd d"));
    return section == planned ? QStringLiteral("Planned") : QString();
}

} // namespace ravelin::staff
