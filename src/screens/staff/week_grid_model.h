#pragma once

#include "models/people/employee.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QGuiApplication>
#include <QList>
#include <QPalette>

namespace ravelin::staff {

// A run of changed cells of one row, first to last column.
struct ChangedCells {
    int row = 0;
    int first = 0;
    int last = 0;
};

// Replaces the rows shown by the new ones of the same number, and gives the runs of
// cells that changed, so that the view is told of only them and paints only them again.
template <typename Cell>
QList<ChangedCells> replaceChangedCells(QList<QList<Cell>>& shown, QList<QList<Cell>> next)
{
    QList<ChangedCells> changed;
    for (int row = 0; row < next.size(); ++row) {
        const qsizetype before = changed.size();
        for (int column = 0; column < next[row].size(); ++column) {
            if (column < shown[row].size() && next[row][column] == shown[row][column])
                continue;
            if (changed.size() > before && changed.last().last == column - 1)
                changed.last().last = column;
            else
                changed.append({row, column, column});
        }
        if (changed.size() > before)
            shown[row] = std::move(next[row]);
    }
    return changed;
}

// A week's grid of one row per employee and a last row of the whole team, the days in
// the columns from 1 to 7: the hours and the rota. A new week of the same number of rows
// tells the view only the cells that changed; another number resets it.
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
        for (const ChangedCells& run : replaceChangedCells(cells_, std::move(cells)))
            emit this->dataChanged(this->index(run.row, run.first), this->index(run.row, run.last));
        if (newHeader)
            emit this->headerDataChanged(Qt::Horizontal, 0, Columns - 1);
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
