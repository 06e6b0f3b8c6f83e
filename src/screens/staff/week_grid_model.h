#pragma once

#include "models/people/employee.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPalette>

#include <utility>

namespace ravelin::staff {

// A run of changed cells of one row, first to last column.
struct ChangedCells {
    int row = 0;
    int first = 0;
    int last = 0;
};

// Replaces a row shown by the new one of the same columns, and gives the runs of its
// cells that changed, so that the view is told of only them and paints only them again.
template <typename Cell>
QList<ChangedCells> replaceChangedRow(int row, QList<Cell>& shown, QList<Cell> next)
{
    QList<ChangedCells> changed;
    for (int column = 0; column < next.size(); ++column) {
        if (column < shown.size() && next[column] == shown[column])
            continue;
        if (!changed.isEmpty() && changed.last().last == column - 1)
            changed.last().last = column;
        else
            changed.append({row, column, column});
    }
    if (!changed.isEmpty())
        shown = std::move(next);
    return changed;
}

// A week's grid of one row per employee and a last row of the whole team, the days in
// the columns from 1 to 7: the hours and the rota. A new week of the same number of rows
// tells the view only the cells that changed; another number resets it. A week of the
// same employees and days works out again only the rows whose figures changed.
template <typename Cell, int Columns>
class WeekGridModel : public QAbstractTableModel {
public:
    static constexpr int kFirstDay = 1;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(cells_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : Columns; }

    const Cell& cell(int row, int column) const { return cells_[row][column]; }
    // The employee of a row above the last.
    const Employee& employeeAt(int row) const { return employees_[row]; }
    // The day of a day column.
    QDateTime dayAt(int column) const { return days_[column - kFirstDay]; }

protected:
    using QAbstractTableModel::QAbstractTableModel;

    void showWeek(QList<Employee> employees, QList<QDateTime> days, QDate today, QList<QList<Cell>> cells)
    {
        const bool reset = cells.size() != cells_.size();
        const bool newHeader = days != days_ || today != today_;
        if (reset)
            beginResetModel();
        employees_ = std::move(employees);
        days_ = std::move(days);
        today_ = today;
        if (reset) {
            cells_ = std::move(cells);
            endResetModel();
            return;
        }
        for (int row = 0; row < cells.size(); ++row)
            tellChanged(replaceChangedRow(row, cells_[row], std::move(cells[row])));
        if (newHeader)
            emit this->headerDataChanged(Qt::Horizontal, 0, Columns - 1);
    }

    // Whether these employees and days are those shown, so that only rows need redoing.
    bool showsFrame(const QList<Employee>& employees, const QList<QDateTime>& days) const
    {
        return cells_.size() == employees.size() + 1 && employees == employees_ && days == days_;
    }

    // Replaces some rows of the week shown, its employees and days unchanged.
    void showRows(QDate today, QList<std::pair<int, QList<Cell>>> rows)
    {
        for (auto& [row, next] : rows)
            tellChanged(replaceChangedRow(row, cells_[row], std::move(next)));
        if (today != today_) {
            today_ = today;
            emit this->headerDataChanged(Qt::Horizontal, 0, Columns - 1);
        }
    }

    void tellChanged(const QList<ChangedCells>& runs)
    {
        for (const ChangedCells& run : runs)
            emit this->dataChanged(this->index(run.row, run.first), this->index(run.row, run.last));
    }

    bool isDayColumn(int section) const { return section >= kFirstDay && section - kFirstDay < days_.size(); }
    // The day header's font and colour: today's in bold and the primary colour.
    QVariant dayHeaderLook(int section, int role) const
    {
        if (!isDayColumn(section) || days_[section - kFirstDay].date() != today_)
            return {};
        if (role == Qt::ForegroundRole)
            return QGuiApplication::palette().color(QPalette::Highlight);
        if (role != Qt::FontRole)
            return {};
        QFont font = QGuiApplication::font();
        font.setBold(true);
        return font;
    }

    QList<Employee> employees_;
    QList<QDateTime> days_;
    QDate today_;
    QList<QList<Cell>> cells_;
};

} // namespace ravelin::staff
