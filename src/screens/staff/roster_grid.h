#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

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
};

// The rota's grid, scrolling both ways: the days under "Mon 3", a row per employee sized
// to its busiest day, and the cover row last.
class RosterGrid : public QTableView {
    Q_OBJECT
public:
    RosterGrid(RosterModel* model, QWidget* parent = nullptr);

    RosterModel* rosterModel() const { return model_; }
    QRect cellRect(int row, int column) const;

private:
    RosterModel* model_;
};

} // namespace ravelin::staff
