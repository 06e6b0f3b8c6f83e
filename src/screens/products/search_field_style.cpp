#include "screens/products/search_field_style.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>

namespace ravelin::lookup {

namespace {

// What the application's style reads to draw a field's panel, as a cache key.
QString searchPanelKey(const QStyleOptionFrame& frame, qreal ratio)
{
    return QStringLiteral("ravelin-search-panel/%1/%2x%3/%4/%5/%6/%7/%8/%9")
        .arg(quintptr(QApplication::style()))
        .arg(frame.rect.width())
        .arg(frame.rect.height())
        .arg(int(frame.state))
        .arg(frame.palette.cacheKey())
        .arg(frame.lineWidth)
        .arg(frame.midLineWidth)
        .arg(int(frame.features) * 4 + int(frame.direction))
        .arg(ratio);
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
    const qreal ratio = painter->device()->devicePixelRatio();
    const QString key = searchPanelKey(*frame, ratio);
    QPixmap panel;
    if (!QPixmapCache::find(key, &panel)) {
        panel = QPixmap(frame->rect.size() * ratio);
        panel.setDevicePixelRatio(ratio);
        panel.fill(Qt::transparent);
        QStyleOptionFrame atOrigin = *frame;
        atOrigin.rect.moveTopLeft(QPoint(0, 0));
        QPainter drawing(&panel);
        applicationStyle().drawPrimitive(element, &atOrigin, &drawing, widget);
        drawing.end();
        QPixmapCache::insert(key, panel);
    }
    painter->drawPixmap(frame->rect.topLeft(), panel);
}

} // namespace ravelin::lookup
