#pragma once

#include "design/status_tone.h"
#include "models/people/absence.h"
#include "models/people/employee.h"
#include "models/people/roster_shift.h"
#include "screens/staff/week_grid_model.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin::staff {

// One planned shift as a cell draws it: "09:00–17:00" and, with a break, "−30m break".
struct ShiftBox {
    QString times;
    QString breakText;

    bool operator==(const ShiftBox&) const = default;
};

// What one cell of the rota grid shows, by its column: the name with the contract, a
// day's absence and shift boxes, the planned total with its warning, or a cover chip.
struct RosterShiftCell {
    QString text;
    // Drawn in a tone (a clash, a cover chip); none in the plain or muted colour.
    std::optional<StatusTone> tone;
    bool muted = false;
    bool bold = false;
    // A framed chip rather than a line of text (the cover row).
    bool chip = false;
    QList<ShiftBox> shifts;
    // A line under the rest ("contract 37.5h", "over contract").
    QString detail;
    std::optional<StatusTone> detailTone;
    // The cell's tint: neutral for a day away, bad for a shift on it.
    std::optional<StatusTone> background;

    bool operator==(const RosterShiftCell&) const = default;
};

// The week's rota, one row per employee and a last row "Cover": the name, the seven
// days and "Planned". A change works out again only the rows of the employees whose
// shifts or absences changed, and the cover, and tells the view only the cells that
// changed.
class RosterModel : public WeekGridModel<RosterShiftCell, 9> {
    Q_OBJECT
public:
    enum Column { name = 0, firstDay = 1, planned = 8, columnCount_ = 9 };

    struct Week {
        QList<Employee> employees;
        QDateTime monday;
        QDate today;
        QList<RosterShift> shifts;
        // Each employee's absences of the week that are not declined.
        QHash<QString, QList<Absence>> absences;
    };

    explicit RosterModel(QObject* parent = nullptr);

    void show(const Week& week);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool isCover(int row) const { return row == employees_.size(); }
    // The shifts of an employee's day, in the order received.
    QList<RosterShift> shiftsAt(int row, int column) const;

    // The planned hours of an employee's week against their contract.
    static RosterShiftCell plannedCell(int plannedMinutes, std::optional<double> contractedHours);
    // A day cell from its shifts and the employee's first absence that covers the day.
    static RosterShiftCell dayCell(const QList<RosterShift>& shifts, const std::optional<Absence>& absence);

private:
    // An employee's row with, for the cover, whether each day has a shift.
    struct EmployeeRow {
        QList<RosterShiftCell> cells;
        QList<bool> onShift;
    };
    EmployeeRow employeeRow(const Employee& employee, const QList<QDateTime>& days) const;
    QList<RosterShiftCell> coverRow(qsizetype dayCount) const;
    void showAll(const Week& week, const QList<QDateTime>& days);
    // Takes the week's shifts, and marks the rows of the employees whose shifts changed.
    void takeShifts(const QList<RosterShift>& shifts, QList<bool>& rows);

    // The week's shifts as last shown, and each employee's, in the order received.
    QList<RosterShift> shifts_;
    QHash<QString, QList<RosterShift>> byEmployee_;
    QHash<QString, QList<Absence>> absences_;
    QHash<QString, int> rowOfEmployee_;
    QList<QList<bool>> onShift_;
};

} // namespace ravelin::staff
