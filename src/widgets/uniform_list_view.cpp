/*
 * Shows column 0 of a model as rows that all take the first row's height, so positions are
 * computed instead of stored. rowSize() asks the delegate once and caches the answer until a
 * layout, a new model, or an insertion or removal clears it. visualRect() maps rows to viewport
 * coordinates and indexAt() maps back, both using the scroll bar values as pixel offsets;
 * painting, selection and hover build on the same arithmetic. updateGeometries() has to follow a
 * change in row count or size to keep the scroll ranges right.
 */
#include "widgets/uniform_list_view.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace ravelin::ui {

UniformListView::UniformListView(QWidget* parent) : QAbstractItemView(parent) {}

int UniformListView::rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }

QSize UniformListView::rowSize() const
{
    // With no rows the size stays invalid, with a height of -1, so callers check or clamp the
    // height before dividing by it.
    if (!rowSize_.isValid() && rows() > 0) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = model()->index(0, 0, rootIndex());
        rowSize_ = itemDelegateForIndex(first)->sizeHint(option, first);
    }
    return rowSize_;
}

// At least as wide as the viewport, so a click right of a short text still hits its row.
int UniformListView::rowWidth() const { return std::max(rowSize().width(), viewport()->width()); }

QRect UniformListView::visualRect(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || index.column() != 0)
        return {};
    const int height = rowSize().height();
    // With 20-pixel rows and the bar at 50, row 3 starts at 60 - 50 = 10.
    return {-horizontalOffset(), index.row() * height - verticalOffset(), rowWidth(), height};
}

void UniformListView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const QRect rect = visualRect(index);
    if (!rect.isValid())
        return;
    const QRect area = viewport()->rect();
    if (hint == EnsureVisible && area.contains(rect)) {
        viewport()->update(rect);
        return;
    }
    // A row wider than the viewport fails contains() even when its full height is in view; neither
    // flag is set then, and the value stays as it is.
    const bool above = hint == EnsureVisible && rect.top() < area.top();
    const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
    int value = verticalScrollBar()->value();
    // rect is relative to the viewport, so distances are added to the current value. For a row at
    // 110 to 129 in a 100-pixel area, below adds min(110, 30) = 30, bringing it to 80 to 99. The
    // minimum shows the top of a row taller than the area.
    if (hint == PositionAtTop || above)
        value += rect.top();
    else if (hint == PositionAtBottom || below)
        value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    else if (hint == PositionAtCenter)
        value += rect.top() - (area.height() - rect.height()) / 2;
    verticalScrollBar()->setValue(value);
}

QModelIndex UniformListView::indexAt(const QPoint& point) const
{
    const int height = rowSize().height();
    const int y = point.y() + verticalOffset();
    // A negative y is refused before dividing, because division rounds towards zero: -5 / 20 would
    // name row 0.
    if (height <= 0 || y < 0 || y / height >= rows())
        return {};
    const QModelIndex index = model()->index(y / height, 0, rootIndex());
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void UniformListView::setModel(QAbstractItemModel* model)
{
    // The previous model may live on, and its removals must no longer reset this view.
    disconnect(rowsRemoved_);
    QAbstractItemView::setModel(model);
    rowSize_ = QSize();
    if (model) {
        // The base class's virtual hook runs before rows are removed, but the scroll range needs
        // the count afterwards, hence the signal.
        rowsRemoved_ = connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
            rowSize_ = QSize();
            updateGeometries();
            viewport()->update();
        });
    }
}

void UniformListView::doItemsLayout()
{
    // Cleared before the base call, which runs updateGeometries() and so measures the row again.
    rowSize_ = QSize();
    QAbstractItemView::doItemsLayout();
}

void UniformListView::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // The insertion may have put a different row first, and the first row decides the size.
    rowSize_ = QSize();
    updateGeometries();
    viewport()->update();
}

QModelIndex UniformListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    const int count = rows();
    if (count == 0)
        return {};
    const QModelIndex current = currentIndex();
    // With no current row, any cursor key goes to the first one.
    if (!current.isValid())
        return model()->index(0, 0, rootIndex());
    const int height = std::max(1, rowSize().height());
    // Whole rows that fit, and at least one: 95 pixels of 20-pixel rows make a page of 4, and a
    // viewport lower than one row still moves by 1.
    const int page = std::max(1, viewport()->height() / height);
    int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        --row;
        break;
    case MoveDown:
    case MoveNext:
        ++row;
        break;
    case MovePageUp:
        row -= page;
        break;
    case MovePageDown:
        row += page;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = count - 1;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    // Clamping stops at the ends instead of wrapping; left and right return the current row.
    return model()->index(std::clamp(row, 0, count - 1), 0, rootIndex());
}

int UniformListView::horizontalOffset() const { return horizontalScrollBar()->value(); }

int UniformListView::verticalOffset() const { return verticalScrollBar()->value(); }

bool UniformListView::isIndexHidden(const QModelIndex&) const { return false; }

void UniformListView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    const QRect area = rect.normalized();
    const int height = rowSize().height();
    QItemSelection selection;
    if (height > 0 && area.right() >= -horizontalOffset() && area.left() < rowWidth() - horizontalOffset()) {
        const int first = std::max(0, (area.top() + verticalOffset()) / height);
        const int last = std::min(rows() - 1, (area.bottom() + verticalOffset()) / height);
        // An area ending above row 0 can also divide to 0, so its bottom is tested separately to
        // keep row 0 from being selected.
        if (area.bottom() + verticalOffset() >= 0 && first <= last)
            selection.select(model()->index(first, 0, rootIndex()), model()->index(last, 0, rootIndex()));
    }
    // An empty selection is passed on too, so a command that clears still takes effect when the
    // area touches no row.
    selectionModel()->select(selection, command);
}

QRegion UniformListView::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (range.parent() != rootIndex() || range.left() > 0)
            continue;
        const QRect top = visualRect(model()->index(range.top(), 0, rootIndex()));
        const QRect bottom = visualRect(model()->index(range.bottom(), 0, rootIndex()));
        // Rows in a range are contiguous, so its first and last rows bound one rectangle, clipped
        // to the viewport.
        region += QRect(top.topLeft(), bottom.bottomRight()) & area;
    }
    return region;
}

void UniformListView::updateGeometries()
{
    const QSize size = rowSize();
    const int count = rows();
    if (count == 0 || size.height() <= 0) {
        verticalScrollBar()->setRange(0, 0);
        horizontalScrollBar()->setRange(0, 0);
    } else {
        const QSize shown = viewport()->size();
        // Computed in 64 bits because the product can exceed an int: 200 million rows of 20 pixels
        // make 4 billion. The range below is capped at INT_MAX.
        const qint64 height = qint64(count) * size.height();
        verticalScrollBar()->setSingleStep(size.height());
        verticalScrollBar()->setPageStep(shown.height());
        // The maximum puts the last row at the viewport's foot: 100 rows of 20 pixels in 500
        // pixels give 2000 - 500 = 1500.
        verticalScrollBar()->setRange(0, int(std::clamp<qint64>(height - shown.height(), 0, INT_MAX)));
        horizontalScrollBar()->setSingleStep(size.width());
        horizontalScrollBar()->setPageStep(shown.width());
        horizontalScrollBar()->setRange(0, std::max(0, size.width() - shown.width()));
    }
    QAbstractItemView::updateGeometries();
}

void UniformListView::scrollContentsBy(int dx, int dy)
{
    // Areas still waiting for a repaint are shifted first, so they stay matched to the pixels
    // moved next.
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

void UniformListView::paintEvent(QPaintEvent* event)
{
    const int count = rows();
    const int height = rowSize().height();
    if (count == 0 || height <= 0)
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = state.testFlag(QStyle::State_Enabled);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selections = selectionModel();
    const QRect area = event->rect();
    // Only rows touching the exposed area are painted: with no offset and 20-pixel rows, pixels 45
    // to 130 need rows 2 to 6.
    const int first = std::max(0, (area.top() + verticalOffset()) / height);
    const int last = std::min(count - 1, (area.bottom() + verticalOffset()) / height);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        option.rect = visualRect(index);
        // The option is reused for each row, so its state starts afresh here; otherwise one row's
        // selection or focus would carry over to the next.
        option.state = state;
        if (selections && selections->isSelected(index))
            option.state |= QStyle::State_Selected;
        // In a disabled view the item flags are not consulted, and each row keeps the view's
        // disabled look.
        if (enabled) {
            const bool itemEnabled = model()->flags(index).testFlag(Qt::ItemIsEnabled);
            option.state.setFlag(QStyle::State_Enabled, itemEnabled);
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        if (focus && current == index) {
            option.state |= QStyle::State_HasFocus;
            if (this->state() == EditingState)
                option.state |= QStyle::State_Editing;
        }
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        option.features.setFlag(QStyleOptionViewItem::Alternate, alternatingRowColors() && (row & 1) != 0);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

void UniformListView::setHover(const QModelIndex& index)
{
    if (hover_ == index)
        return;
    // Both the row left and the row entered need repainting; an invalid index gives an empty
    // rectangle, which repaints nothing.
    viewport()->update(visualRect(hover_));
    hover_ = index;
    viewport()->update(visualRect(hover_));
}

void UniformListView::hoverUnderPointer()
{
    // Scrolling moves rows under a resting pointer without a mouse event, so the position is read
    // from the cursor. Outside the viewport the hover stays unchanged.
    const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(at))
        setHover(indexAt(at));
}

void UniformListView::verticalScrollbarValueChanged(int value)
{
    QAbstractItemView::verticalScrollbarValueChanged(value);
    hoverUnderPointer();
}

void UniformListView::horizontalScrollbarValueChanged(int value)
{
    QAbstractItemView::horizontalScrollbarValueChanged(value);
    hoverUnderPointer();
}

void UniformListView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractItemView::mouseMoveEvent(event);
    setHover(indexAt(event->position().toPoint()));
}

bool UniformListView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHover(indexAt(static_cast<QHoverEvent*>(event)->position().toPoint()));
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        // An invalid index clears the highlight once the pointer has left.
        setHover({});
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

} // namespace ravelin::ui
