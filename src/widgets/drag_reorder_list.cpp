/*
 * Keeps rows and handles in two parallel lists whose indexes also match the layout, and watches
 * the handles through an event filter. A left press records the row in dragging_; the release
 * turns the cursor's height into a drop position and emits moved. The order stays as it was until
 * moveRow is called with those two numbers.
 */
#include "widgets/drag_reorder_list.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::ui {

DragReorderList::DragReorderList(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(2);
}

void DragReorderList::addRow(QWidget* row, QWidget* handle)
{
    layout_->addWidget(row);
    rows_.append(row);
    handles_.append(handle);
    handle->setCursor(Qt::OpenHandCursor);
    handle->installEventFilter(this);
}

void DragReorderList::moveRow(qsizetype from, qsizetype dropPosition)
{
    if (from < 0 || from >= rows_.size())
        return;
    qsizetype to = std::clamp<qsizetype>(dropPosition, 0, rows_.size());
    // The drop position still counts the row being moved, so a move down loses one. With rows A B
    // C D, moving 0 to position 3 gives index 2 and the order B C A D; moving 3 to position 1
    // needs no correction and gives A D B C.
    if (from < to)
        --to;
    if (to == from)
        return;
    rows_.move(from, to);
    handles_.move(from, to);
    // The lists are already reordered, so index `to` names the moved row. It leaves the layout
    // before it is inserted again, which makes `to` its final index there too.
    layout_->removeWidget(rows_[to]);
    layout_->insertWidget(int(to), rows_[to]);
}

qsizetype DragReorderList::dropPositionAt(int y) const
{
    qsizetype position = 0;
    for (const QWidget* row : rows_) {
        // Counts the rows whose centre lies above the point: with centres at 10, 32 and 54, a y of
        // 40 gives 2.
        if (row->geometry().center().y() < y)
            ++position;
    }
    return position;
}

bool DragReorderList::eventFilter(QObject* watched, QEvent* event)
{
    const qsizetype index = handles_.indexOf(static_cast<QWidget*>(watched));
    if (index < 0)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            dragging_ = index;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (dragging_ == index && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // Cleared before moved is emitted, so a listener that reorders the rows finds no drag
            // under way.
            dragging_ = -1;
            // The release goes to the handle that was pressed, wherever the cursor is, so the
            // point is mapped to this widget's coordinates, in which the row geometry is given.
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            const qsizetype position = dropPositionAt(at.y());
            // Dropped on its own place: nothing moves.
            if (position != index && position != index + 1)
                emit moved(index, position);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ravelin::ui
