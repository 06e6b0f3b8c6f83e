#include "screens/purchasing/row_list_view.h"

#include <QListView>

namespace ravelin::purchasing {

QListView* rowListView(const QString& objectName, QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setObjectName(objectName);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setLayoutMode(QListView::Batched);
    list->setResizeMode(QListView::Adjust);
    list->setFocusPolicy(Qt::NoFocus);
    return list;
}

} // namespace ravelin::purchasing
