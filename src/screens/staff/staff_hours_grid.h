#pragma once

#include "screens/staff/staff_grid.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>

namespace ravelin::staff {

class StaffHoursModel;

// Paints a cell of the hours grid: its first line and, smaller beneath it, its second,
// each in its ink; the name column left-aligned and cut with an ellipsis.
class StaffHoursDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CellFonts& fontsFor(const QFont& font) const;

    mutable std::optional<CellFonts> fonts_;
};

// The grid of the week's hours: the days under their weekday and date, the rows
// divided by lines, scrolling vertically.
class StaffHoursGrid : public QTableView {
    Q_OBJECT
public:
    StaffHoursGrid(StaffHoursModel* model, QWidget* parent = nullptr);

    StaffHoursModel* hoursModel() const { return model_; }
    // Where a cell is drawn, in the viewport.
    QRect cellRect(int row, int column) const;

private:
    StaffHoursModel* model_;
};

} // namespace ravelin::staff
