#pragma once

#include <QStyledItemDelegate>

namespace ravelin::purchasing {

// Draws the stock check's product cell (the title on at most two lines, the SKU small and
// grey below it) and edits a count in a small centred number field whose every change
// reaches the model at once.
class StockCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace ravelin::purchasing
