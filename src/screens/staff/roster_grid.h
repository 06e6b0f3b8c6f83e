#pragma once

#include "screens/staff/staff_grid.h"

#include <QStyledItemDelegate>
#include <QTableView>

#include <optional>

namespace ravelin::staff {

class RosterModel;

// Paints a cell of the rota: its tint, its line of text (a chip in the cover row), one
// box per shift in the info tone, and the line beneath; sized to hold every shift.
class RosterCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CellFonts& fontsFor(const QFont& font) const;

    mutable std::optional<CellFonts> fonts_;
};

// The rota's grid, scrolling both ways: the days under "Mon 3", a row per employee sized
// to its busiest day, and the cover row last. A row is measured again only when its
// cells change, rather than every row on every change.
class RosterGrid : public QTableView {
    Q_OBJECT
public:
    RosterGrid(RosterModel* model, QWidget* parent = nullptr);

    RosterModel* rosterModel() const { return model_; }
    QRect cellRect(int row, int column) const;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Sizes the rows from first to last to their tallest cell.
    void fitRows(int first, int last);

    RosterModel* model_;
    // The least height of a row, for the header's font and style.
    std::optional<int> leastRowHeight_;
};

} // namespace ravelin::staff
