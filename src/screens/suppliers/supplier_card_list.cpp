#include "screens/suppliers/supplier_card_list.h"

#include <QScrollBar>

namespace ravelin::suppliers {

SupplierCardList::SupplierCardList(SupplierCardModel* model, SupplierCardDelegate* delegate, QWidget* parent)
    : QListView(parent), model_(model)
{
    setModel(model);
    setItemDelegate(delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setResizeMode(QListView::Adjust);
    setBatchSize(kBatch);
    setMouseTracking(true);
    viewport()->setCursor(Qt::PointingHandCursor);
}

void SupplierCardList::showCards(QList<SupplierCardView> cards)
{
    // A batched layout grows the scroll range batch by batch, which would pull a
    // scrolled list back to its first batch; an empty list has no place to keep.
    setLayoutMode(model_->rowCount() == 0 ? QListView::Batched : QListView::SinglePass);
    const int scrolled = verticalScrollBar()->value();
    model_->setCards(std::move(cards));
    verticalScrollBar()->setValue(scrolled);
}

} // namespace ravelin::suppliers
