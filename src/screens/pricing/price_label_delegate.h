#pragma once

#include <QStyledItemDelegate>

namespace ravelin::pricing {

// Draws a row of the price labels screen as its tile: a month heading, or an entry's
// title, price line, mode badge with the supplier and dates, with the pending tiles'
// tick box and buttons, which it reports pressed. Every text is drawn as plain text.
class PriceLabelDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    enum class Action { Tick, Acknowledge, Reject, Done };

    using QStyledItemDelegate::QStyledItemDelegate;

    // Where the action's control sits in a pending row's rectangle; empty where the
    // row has none (a new product has "Done", a price change "Acknowledge" and undo).
    static QRect actionRect(const QRect& row, Action action, bool newProduct);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

signals:
    void actionPressed(const QString& id, ravelin::pricing::PriceLabelDelegate::Action action);

protected:
    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override;
    // The undo button's tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;
};

} // namespace ravelin::pricing
