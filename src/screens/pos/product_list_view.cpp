#include "screens/pos/product_list_view.h"

namespace ravelin::pos {

ProductListView::ProductListView(QWidget* parent) : QListView(parent) { setUniformItemSizes(true); }

void ProductListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // No row changes height (uniform item sizes), so no layout is due: only the
    // changed rows' rectangles are redrawn.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

} // namespace ravelin::pos
