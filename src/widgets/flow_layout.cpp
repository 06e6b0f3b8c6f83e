/*
 * Wraps items onto lines with one routine, arrange, that either measures or places them.
 * heightForWidth and setGeometry both go through it, so the promised height and the actual lines
 * come from the same arithmetic. The layout owns its items until takeAt hands one out.
 */
#include "widgets/flow_layout.h"

#include <QWidget>

namespace ravelin::ui {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), gap_(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt gives null once the list is empty, which ends the loop. Deleting an item does not
    // delete the widget it stands for.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : items_) {
        // The narrowest arrangement has one item per line, so the largest single item sets the
        // minimum; hidden items do not count.
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first item of a line stays even if it is too wide. right() is the last pixel inside,
        // hence the + 1: in a width of 100 with a gap of 4, two items of 48 end at exactly 100 and
        // share a line, while two of 49 would end at 102 and wrap.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + gap_;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap_;
        lineHeight = std::max(lineHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    // The top margin is already part of y, so only the bottom one is added.
    return y + lineHeight - rect.y() + m.bottom();
}

} // namespace ravelin::ui
