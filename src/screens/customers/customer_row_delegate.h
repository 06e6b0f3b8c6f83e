#pragma once

#include <QStyledItemDelegate>

namespace ravelin::customers {

// Draws one customer row of the list: a badge with the name's initial (a check box in
// selection mode), the name over its e-mail and address, and at the right the order
// count in bold, the spend and the last order date. Every text is drawn as plain text;
// a customer who cannot be selected is drawn in grey in selection mode. All rows are
// one height.
class CustomerRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace ravelin::customers
