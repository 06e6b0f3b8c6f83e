#include "screens/products/search_field_style.h"

#include <QApplication>

namespace ravelin::lookup {

namespace {

// What the application's style reads to draw a field's panel, as a cache key.
QString searchPanelKey(const QStyleOptionFrame& frame)
{
    return design::styleCopyKey(u"ravelin-search-panel",
        {qint64(quintptr(QApplication::style())), frame.rect.width(), frame.rect.height(), qint64(frame.state),
            frame.palette.cacheKey(), frame.lineWidth, frame.midLineWidth,
            qint64(frame.features) * 4 + int(frame.direction)});
}

} // namespace

void SearchFieldStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (element != PE_PanelLineEdit || !frame || option->rect.isEmpty() || !painter->device()) {
        applicationStyle().drawPrimitive(element, option, painter, widget);
        return;
    }
    drawFromCopy(painter, *frame, searchPanelKey(*frame), [&](const QStyleOptionFrame& atOrigin, QPainter& drawing) {
        applicationStyle().drawPrimitive(element, &atOrigin, &drawing, widget);
    });
}

} // namespace ravelin::lookup
