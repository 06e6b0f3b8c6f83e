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
// seven days, "Worked" and "vs rota". A change of the figures tells the view only the
// cells whose text or tone changed, so only they are painted again.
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

    // The cells of one employee's row and of the totals row.
    static QList<HoursCell> employeeRow(const Employee& employee, const QList<QDateTime>& days,
        const QHash<QString, int>& workedByCell, const QHash<QString, int>& rosteredByCell);
    static QList<HoursCell> totalsRow(const QList<Employee>& employees, const QList<QDateTime>& days,
        const QHash<QString, int>& workedByCell);
    // The "vs rota" cell of a week's worked and rostered hours.
    static HoursCell vsRotaCell(double workedHours, double rosteredHours);

private:
    QHash<QString, int> worked_;
};

} // namespace ravelin::staff
