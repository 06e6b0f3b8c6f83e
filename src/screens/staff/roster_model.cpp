/*
 * Turns a week's employees, shifts and absences into the cells of the rota. A week with other
 * employees or days is built whole by showAll; otherwise show compares the new data with what it
 * kept from the last call and builds only the rows that differ. The kept shifts, absences and
 * per-day flags must move together with the cells, since the next comparison and the cover count
 * both rest on them. Row numbers are shared by employees_, onShift_ and the cells, with the cover
 * row one past the last employee.
 */
#include "screens/staff/roster_model.h"

#include "screens/staff/staff_look.h"
#include "utils/people/staff_week.h"

#include <QFont>
#include <QGuiApplication>
#include <QPalette>
#include <QSet>

#include <cmath>

namespace ravelin::staff {

namespace {

// In hours. A difference of exactly a quarter of an hour is still within the contract: against
// 37.5 hours, 37.75 gives no warning and 38 does.
constexpr double kContractMargin = 0.25;

QString contractText(double hours)
{
    // Whole hours drop the decimal: 40 gives "contract 40h" and 37.5 gives "contract 37.5h".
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
    // The tone is set in both cases because the delegate draws a chip only when there is one.
    cell.tone = on > 0 ? StatusTone::neutral : StatusTone::bad;
    return cell;
}

} // namespace

RosterModel::RosterModel(QObject* parent) : WeekGridModel(parent) {}

// The boxes are added whatever the absence, so a clash still shows the shifts it is about. An
// absence alone gives its label on a neutral tint, and an absence with shifts gives the label
// marked as a clash in the bad tone.
RosterShiftCell RosterModel::dayCell(const QList<RosterShift>& shifts, const std::optional<Absence>& absence)
{
    RosterShiftCell cell;
    for (const RosterShift& shift : shifts) {
        cell.shifts.append({clockText(shift.startMinute) + QStringLiteral("\u2013") + clockText(shift.endMinute),
            shift.breakMinutes > 0 ? QStringLiteral("\u2212") + QString::number(shift.breakMinutes) + QStringLiteral("m break")
                                   : QString()});
    }
    if (!absence) {
        // A day with neither shift nor absence gets a muted dot, so it doesn't look like a cell
        // that failed to load.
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

// For 2250 minutes the text is for 37.5 hours; against a contract of 40 the gap is 2.5, so the
// detail says "under contract". Nothing planned shows a dash but is still compared, and without a
// contract there is no detail.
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

// Reads byEmployee_ and absences_, so both must hold the new week before this is called.
RosterModel::EmployeeRow RosterModel::employeeRow(const Employee& employee, const QList<QDateTime>& days) const
{
    EmployeeRow row;
    row.cells.reserve(columnCount_);
    row.onShift.reserve(days.size());
    row.cells.append(nameCell(employee));
    const QList<RosterShift> theirs = byEmployee_.value(employee.id);
    const QList<Absence> away = absences_.value(employee.id);
    int plannedMinutes = 0;
    for (const QDateTime& day : days) {
        QList<RosterShift> shifts;
        for (const RosterShift& shift : theirs) {
            // Only shifts dated on one of the given days count towards the planned total; others
            // in the list are passed over.
            if (shift.date.date() == day.date()) {
                shifts.append(shift);
                plannedMinutes += shift.plannedMinutes();
            }
        }
        std::optional<Absence> absence;
        // The first absence in the list that covers the day wins, and later ones for that day are
        // not shown.
        for (const Absence& candidate : away) {
            if (candidate.covers(day)) {
                absence = candidate;
                break;
            }
        }
        // One flag per day in the order of the days, as coverRow looks them up by the same
        // position.
        row.onShift.append(!shifts.isEmpty());
        row.cells.append(dayCell(shifts, absence));
    }
    row.cells.append(plannedCell(plannedMinutes, employee.contractedHoursPerWeek));
    return row;
}

// Counts people, not shifts: someone with two shifts on a day adds one. Someone away but still on
// the rota counts too, as the flags come from shifts alone.
QList<RosterShiftCell> RosterModel::coverRow(qsizetype dayCount) const
{
    QList<RosterShiftCell> row;
    RosterShiftCell coverName;
    coverName.text = QStringLiteral("Cover");
    coverName.bold = true;
    row.append(coverName);
    for (qsizetype d = 0; d < dayCount; ++d) {
        int on = 0;
        for (const QList<bool>& onShift : onShift_)
            on += onShift[d] ? 1 : 0;
        row.append(coverChip(on));
    }
    // The empty cell under "Planned" fills the row: one name, seven days and this make the nine
    // columns.
    row.append(RosterShiftCell{});
    return row;
}

void RosterModel::show(const Week& week)
{
    const QList<QDateTime> days = staff_week::weekDays(week.monday);
    if (!showsFrame(week.employees, days)) {
        showAll(week, days);
        return;
    }
    QList<bool> changed(employees_.size(), false);
    takeShifts(week.shifts, changed);
    // Sharing the same data proves nothing changed at little cost. Data that isn't shared may
    // still be equal, so each employee's absences are then compared by value.
    if (!week.absences.isSharedWith(absences_)) {
        for (int row = 0; row < employees_.size(); ++row) {
            const QString& id = employees_[row].id;
            if (week.absences.value(id) != absences_.value(id))
                changed[row] = true;
        }
        absences_ = week.absences;
    }
    QList<std::pair<int, QList<RosterShiftCell>>> rows;
    for (int row = 0; row < changed.size(); ++row) {
        if (!changed[row])
            continue;
        EmployeeRow next = employeeRow(employees_[row], days_);
        // The flags are replaced before coverRow runs below, which would otherwise count the old
        // week.
        onShift_[row] = std::move(next.onShift);
        rows.append({row, std::move(next.cells)});
    }
    if (!rows.isEmpty())
        rows.append({int(employees_.size()), coverRow(days_.size())});
    // Called even with no changed rows, so that a new value of today is still passed on.
    showRows(week.today, std::move(rows));
}

void RosterModel::takeShifts(const QList<RosterShift>& shifts, QList<bool>& rows)
{
    if (shifts.isSharedWith(shifts_))
        return;
    QSet<QString> changed;
    // With equal sizes the lists are compared position by position. A shift moved from one
    // employee to another marks both, since one loses a box and the other gains it.
    if (shifts.size() == shifts_.size()) {
        // Most often one shift saved: only the employees of the shifts that differ.
        for (qsizetype i = 0; i < shifts.size(); ++i) {
            if (shifts[i] == shifts_[i])
                continue;
            changed.insert(shifts_[i].employeeId);
            changed.insert(shifts[i].employeeId);
        }
        for (const QString& id : std::as_const(changed)) {
            QList<RosterShift> theirs;
            theirs.reserve(byEmployee_.value(id).size() + 1);
            for (const RosterShift& shift : shifts) {
                if (shift.employeeId == id)
                    theirs.append(shift);
            }
            // An employee left without shifts loses the entry altogether, just as when the shifts
            // are grouped afresh.
            if (theirs.isEmpty())
                byEmployee_.remove(id);
            else
                byEmployee_.insert(id, std::move(theirs));
        }
    } else {
        // After an added or removed shift the positions no longer line up, so everything is
        // grouped again and each employee's list is compared with the old one.
        QHash<QString, QList<RosterShift>> byEmployee;
        for (const RosterShift& shift : shifts)
            byEmployee[shift.employeeId].append(shift);
        for (const Employee& employee : std::as_const(employees_)) {
            if (byEmployee.value(employee.id) != byEmployee_.value(employee.id))
                changed.insert(employee.id);
        }
        byEmployee_ = std::move(byEmployee);
    }
    shifts_ = shifts;
    for (const QString& id : std::as_const(changed)) {
        // Shifts may belong to someone who has no row here; they stay in the map but mark nothing.
        const int row = rowOfEmployee_.value(id, -1);
        if (row >= 0)
            rows[row] = true;
    }
}

void RosterModel::showAll(const Week& week, const QList<QDateTime>& days)
{
    // Shifts and absences are stored first because employeeRow reads them in the loop below.
    shifts_ = week.shifts;
    byEmployee_.clear();
    for (const RosterShift& shift : week.shifts)
        byEmployee_[shift.employeeId].append(shift);
    absences_ = week.absences;
    rowOfEmployee_.clear();
    onShift_.clear();
    onShift_.reserve(week.employees.size());
    QList<QList<RosterShiftCell>> cells;
    cells.reserve(week.employees.size() + 1);
    for (const Employee& employee : week.employees) {
        EmployeeRow row = employeeRow(employee, days);
        // Taken before the append, so the size is the index the row is about to get.
        rowOfEmployee_.insert(employee.id, int(cells.size()));
        cells.append(std::move(row.cells));
        onShift_.append(std::move(row.onShift));
    }
    cells.append(coverRow(days.size()));
    showWeek(week.employees, days, week.today, std::move(cells));
}

// The row must be an employee's: the cover row's number is one past the end of employees_, so
// callers rule it out with isCover.
QList<RosterShift> RosterModel::shiftsAt(int row, int column) const
{
    QList<RosterShift> shifts;
    const QDate day = dayAt(column).date();
    for (const RosterShift& shift : byEmployee_.value(employees_[row].id)) {
        if (shift.date.date() == day)
            shifts.append(shift);
    }
    return shifts;
}

// Only the text goes through the roles; the delegate reads tones, boxes and details from the cell
// itself.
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
    // Columns 1 to 7 map to days_[0] to days_[6], giving headings such as "Mon 3".
    if (isDay)
        return britishLocale().toString(days_[section - firstDay].date(), QStringLiteral("ddd d"));
    return section == planned ? QStringLiteral("Planned") : QString();
}

} // namespace ravelin::staff
