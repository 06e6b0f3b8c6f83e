#pragma once

#include <QRect>
#include <QStyledItemDelegate>

namespace ravelin::purchasing {

class ReorderListModel;

// Where the controls of a reorder entry lie within its rectangle.
struct ReorderStepperRects {
    QRect minus;
    QRect value;
    QRect plus;
    QRect label;
};
ReorderStepperRects reorderStepperRects(const QRect& entry);
// The group header's "Create Order" (or "View") button.
QRect reorderGroupButtonRect(const QRect& entry);
// The mapped card's Min Stock minus and plus buttons.
QRect minStockMinusRect(const QRect& entry);
QRect minStockPlusRect(const QRect& entry);
// The mapped card's "Also from:" strip.
QRect offersStripRect(const QRect& entry);

// Draws the reorder lists: the group headers with their button, the all-suppliers items
// (a red or orange bar, the titles, the status and price lines, the line value and the
// cases stepper), the section headers, the mapped cards (the bar and the chip in the
// stock's tone against the minimum, the title tinted by the other offers, the Min Stock
// editor, the price line, the line value, the offers strip and its rows, the stepper)
// and the other products' tiles. Presses on the controls are handed on as signals.
class ReorderLineDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

signals:
    void quantityStepped(int listRow, qint64 quantity);
    void minStockStepped(int listRow, qint64 minimum);
    void groupButtonPressed(int listRow);
    void offersToggled(int listRow);

private:
    void paintGroupHeader(QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const;
    void paintGroupItem(QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const;
    void paintSection(QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const;
    void paintMapped(QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const;
    void paintOther(QPainter* p, const QStyleOptionViewItem& option, const ReorderListModel& model, int row) const;
    void paintStepper(QPainter* p, const QStyleOptionViewItem& option, qint64 value, const QString& label) const;
};

} // namespace ravelin::purchasing
