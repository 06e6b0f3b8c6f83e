#pragma once

#include "models/people/employee.h"
#include "screens/staff/week_grid_model.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace ravelin::staff {

// How a line of a grid cell is drawn.
enum class Ink { plain, muted, good, warning, bad };

struct CellLine {
    QString text;
    Ink ink = Ink::plain;
    bool bold = false;

    bool operator==(const CellLine&) const = default;
};

// What one cell of the hours grid shows: a line and, beneath it, an optional second.
struct HoursCell {
    CellLine first;
    std::optional<CellLine> second;

    bool operator==(const HoursCell&) const = default;
};

// The week of worked hours, one row per employee and a last row "Total": the name, the
// seven days, "Worked" and "vs rota". A change of the figures works out again only the
// rows of the employees whose cells' minutes changed, and the totals, and tells the view
// only the cells whose text or tone changed, so only they are painted again.
class StaffHoursModel : public WeekGridModel<HoursCell, 10> {
    Q_OBJECT
public:
    enum Column { name = 0, firstDay = 1, worked = 8, vsRota = 9, columnCount_ = 10 };

    // What the grid is worked out from.
    struct Week {
        QList<Employee> employees;
        QDateTime monday;
        QDate today;
        QHash<QString, int> workedByCell;
        QHash<QString, int> rosteredByCell;
    };

    explicit StaffHoursModel(QObject* parent = nullptr);

    void show(const Week& week);

    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool isTotals(int row) const { return row == employees_.size(); }
    // The worked hours of a day cell.
    double workedHoursAt(int row, int column) const;

    // An employee's row with their worked minutes of each day.
    struct EmployeeRow {
        QList<HoursCell> cells;
        QList<int> dayMinutes;
    };
    static EmployeeRow employeeRow(const Employee& employee, const QList<QDateTime>& days,
        const QHash<QString, int>& workedByCell, const QHash<QString, int>& rosteredByCell);
    // The "vs rota" cell of a week's worked and rostered hours.
    static HoursCell vsRotaCell(double workedHours, double rosteredHours);

private:
    // The totals row of the employees' rows' worked minutes.
    QList<HoursCell> totalsRow(qsizetype dayCount) const;
    void showAll(const Week& week, const QList<QDateTime>& days);
    // Marks the rows of the cells whose minutes differ between the two.
    void markChangedRows(const QHash<QString, int>& shown, const QHash<QString, int>& next, QList<bool>& rows) const;

    QHash<QString, int> worked_;
    QHash<QString, int> rostered_;
    QHash<QString, int> rowOfEmployee_;
    // The worked minutes of each day of each employee's row, for the totals.
    QList<QList<int>> dayMinutes_;
};

} // namespace ravelin::staff
