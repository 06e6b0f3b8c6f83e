#pragma once

#include <QAbstractItemView>
#include <QPersistentModelIndex>

namespace ravelin::ui {

// A list of one column whose rows are all one height, the delegate's size hint for the
// first row, each as wide as the view (or as the hint, when wider), scrolled by the
// pixel. Where a row stands is worked out from its number, so a model reset, rows put in
// or taken out, or a change of data cost the same for ten rows as for fifty thousand:
// no layout pass walks the rows, and only the rows in sight are drawn. It draws and
// answers as a list view in list mode with uniform item sizes does.
class UniformListView : public QAbstractItemView {
    Q_OBJECT
public:
    explicit UniformListView(QWidget* parent = nullptr);

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void verticalScrollbarValueChanged(int value) override;
    void horizontalScrollbarValueChanged(int value) override;

private:
    int rows() const;
    // The rows' size from the delegate, kept until the list is laid out again.
    QSize rowSize() const;
    int rowWidth() const;
    void setHover(const QModelIndex& index);
    // The row under the pointer hovered, when the pointer is over the rows.
    void hoverUnderPointer();

    mutable QSize rowSize_;
    QPersistentModelIndex hover_;
    QMetaObject::Connection rowsRemoved_;
};

} // namespace ravelin::ui
