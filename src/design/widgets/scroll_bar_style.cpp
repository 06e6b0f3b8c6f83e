/*
 * Draws a scroll bar by way of a copy of what the application's style painted, and passes other
 * controls straight on to that style. The key built here decides when a copy can be used again, so
 * an option field that changes the bar's look has to be part of it.
 */
#include "design/widgets/scroll_bar_style.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>

namespace ravelin::design {

namespace {

// What the application's style reads to draw a scroll bar, as a cache key.
QString scrollBarKey(const QStyleOptionSlider& bar)
{
    // The style's address keeps bars of different application styles apart. Of the rectangle only
    // width and height count, so equal bars at different places share one key.
    return styleCopyKey(u"ravelin-scroll-bar",
        {qint64(quintptr(QApplication::style())), bar.rect.width(), bar.rect.height(), qint64(bar.state),
            bar.palette.cacheKey(), bar.direction, bar.subControls, bar.activeSubControls, bar.orientation, bar.minimum,
            bar.maximum, bar.sliderPosition, bar.sliderValue, bar.singleStep, bar.pageStep, bar.upsideDown,
            bar.tickPosition, bar.tickInterval});
}

} // namespace

void ScrollBarStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar || option->rect.isEmpty() || !painter->device()) {
        applicationStyle().drawComplexControl(control, option, painter, widget);
        return;
    }
    drawFromCopy(painter, *bar, scrollBarKey(*bar), [&](const QStyleOptionSlider& atOrigin, QPainter& drawing) {
        applicationStyle().drawComplexControl(control, &atOrigin, &drawing, widget);
    });
}

void copyScrollBarPaint(QAbstractScrollArea& area)
{
    auto* style = new ScrollBarStyle;
    // setStyle does not take ownership, so the area becomes the parent and deletes the style.
    style->setParent(&area);
    area.verticalScrollBar()->setStyle(style);
    area.horizontalScrollBar()->setStyle(style);
}

} // namespace ravelin::design
