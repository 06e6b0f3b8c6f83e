#include "screens/products/search_field_style.h"

#include <QApplication>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOption>

namespace ravelin::lookup {

namespace {

QStyle& applicationStyle() { return *QApplication::style(); }

// What the application's style reads to draw a field's panel, as a cache key.
QString searchPanelKey(const QStyleOptionFrame& frame, qreal ratio)
{
    return QStringLiteral("ravelin-search-panel/%1/%2x%3/%4/%5/%6/%7/%8/%9")
        .arg(quintptr(&applicationStyle()))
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

void SearchFieldStyle::polish(QWidget* widget) { applicationStyle().polish(widget); }
void SearchFieldStyle::unpolish(QWidget* widget) { applicationStyle().unpolish(widget); }
void SearchFieldStyle::polish(QApplication* application) { applicationStyle().polish(application); }
void SearchFieldStyle::unpolish(QApplication* application) { applicationStyle().unpolish(application); }
void SearchFieldStyle::polish(QPalette& palette) { applicationStyle().polish(palette); }

QRect SearchFieldStyle::itemTextRect(
    const QFontMetrics& metrics, const QRect& rect, int flags, bool enabled, const QString& text) const
{
    return applicationStyle().itemTextRect(metrics, rect, flags, enabled, text);
}

QRect SearchFieldStyle::itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const
{
    return applicationStyle().itemPixmapRect(rect, flags, pixmap);
}

void SearchFieldStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
    bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    applicationStyle().drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

void SearchFieldStyle::drawItemPixmap(QPainter* painter, const QRect& rect, int alignment, const QPixmap& pixmap) const
{
    applicationStyle().drawItemPixmap(painter, rect, alignment, pixmap);
}

QPalette SearchFieldStyle::standardPalette() const { return applicationStyle().standardPalette(); }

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

void SearchFieldStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    applicationStyle().drawControl(element, option, painter, widget);
}

QRect SearchFieldStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().subElementRect(element, option, widget);
}

void SearchFieldStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    applicationStyle().drawComplexControl(control, option, painter, widget);
}

QStyle::SubControl SearchFieldStyle::hitTestComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, const QPoint& point, const QWidget* widget) const
{
    return applicationStyle().hitTestComplexControl(control, option, point, widget);
}

QRect SearchFieldStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl part, const QWidget* widget) const
{
    return applicationStyle().subControlRect(control, option, part, widget);
}

int SearchFieldStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().pixelMetric(metric, option, widget);
}

QSize SearchFieldStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    return applicationStyle().sizeFromContents(type, option, contents, widget);
}

int SearchFieldStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returned) const
{
    return applicationStyle().styleHint(hint, option, widget, returned);
}

QPixmap SearchFieldStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().standardPixmap(pixmap, option, widget);
}

QIcon SearchFieldStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().standardIcon(icon, option, widget);
}

QPixmap SearchFieldStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    return applicationStyle().generatedIconPixmap(mode, pixmap, option);
}

int SearchFieldStyle::layoutSpacing(QSizePolicy::ControlType first, QSizePolicy::ControlType second,
    Qt::Orientation orientation, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().layoutSpacing(first, second, orientation, option, widget);
}

} // namespace ravelin::lookup
