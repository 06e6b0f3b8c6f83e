#pragma once

#include <QListView>

namespace ravelin::pos {

// The till's product list: rows all one height, in one column. A changed row is
// redrawn where it lies; the list is not laid out again for it, as a plain list view
// does on every data change, redrawing every row on screen.
class ProductListView : public QListView {
    Q_OBJECT
public:
    explicit ProductListView(QWidget* parent = nullptr);

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles = {}) override;
};

} // namespace ravelin::pos
