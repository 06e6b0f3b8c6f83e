#include "design/widgets/forwarding_style.h"

#include <QApplication>

namespace ravelin::design {

QStyle& ForwardingStyle::applicationStyle() { return *QApplication::style(); }

void ForwardingStyle::polish(QWidget* widget) { applicationStyle().polish(widget); }
void ForwardingStyle::unpolish(QWidget* widget) { applicationStyle().unpolish(widget); }
void ForwardingStyle::polish(QApplication* application) { applicationStyle().polish(application); }
void ForwardingStyle::unpolish(QApplication* application) { applicationStyle().unpolish(application); }
void ForwardingStyle::polish(QPalette& palette) { applicationStyle().polish(palette); }

QRect ForwardingStyle::itemTextRect(
    const QFontMetrics& metrics, const QRect& rect, int flags, bool enabled, const QString& text) const
{
    return applicationStyle().itemTextRect(metrics, rect, flags, enabled, text);
}

QRect ForwardingStyle::itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const
{
    return applicationStyle().itemPixmapRect(rect, flags, pixmap);
}

void ForwardingStyle::drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
    bool enabled, const QString& text, QPalette::ColorRole textRole) const
{
    applicationStyle().drawItemText(painter, rect, flags, palette, enabled, text, textRole);
}

void ForwardingStyle::drawItemPixmap(QPainter* painter, const QRect& rect, int alignment, const QPixmap& pixmap) const
{
    applicationStyle().drawItemPixmap(painter, rect, alignment, pixmap);
}

QPalette ForwardingStyle::standardPalette() const { return applicationStyle().standardPalette(); }

void ForwardingStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    applicationStyle().drawPrimitive(element, option, painter, widget);
}

void ForwardingStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    applicationStyle().drawControl(element, option, painter, widget);
}

QRect ForwardingStyle::subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().subElementRect(element, option, widget);
}

void ForwardingStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    applicationStyle().drawComplexControl(control, option, painter, widget);
}

QStyle::SubControl ForwardingStyle::hitTestComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, const QPoint& point, const QWidget* widget) const
{
    return applicationStyle().hitTestComplexControl(control, option, point, widget);
}

QRect ForwardingStyle::subControlRect(
    ComplexControl control, const QStyleOptionComplex* option, SubControl part, const QWidget* widget) const
{
    return applicationStyle().subControlRect(control, option, part, widget);
}

int ForwardingStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().pixelMetric(metric, option, widget);
}

QSize ForwardingStyle::sizeFromContents(
    ContentsType type, const QStyleOption* option, const QSize& contents, const QWidget* widget) const
{
    return applicationStyle().sizeFromContents(type, option, contents, widget);
}

int ForwardingStyle::styleHint(
    StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* returned) const
{
    return applicationStyle().styleHint(hint, option, widget, returned);
}

QPixmap ForwardingStyle::standardPixmap(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().standardPixmap(pixmap, option, widget);
}

QIcon ForwardingStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().standardIcon(icon, option, widget);
}

QPixmap ForwardingStyle::generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const
{
    return applicationStyle().generatedIconPixmap(mode, pixmap, option);
}

int ForwardingStyle::layoutSpacing(QSizePolicy::ControlType first, QSizePolicy::ControlType second,
    Qt::Orientation orientation, const QStyleOption* option, const QWidget* widget) const
{
    return applicationStyle().layoutSpacing(first, second, orientation, option, widget);
}

} // namespace ravelin::design
