#pragma once

#include <QPainter>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <bit>
#include <initializer_list>

namespace ravelin::design {

// The key of a part's copy (see ForwardingStyle::drawFromCopy): the name and the parts,
// all that the application's style reads to draw it, in hexadecimal. Made on every
// repaint, so built without formatting or locale.
inline QString styleCopyKey(QStringView name, std::initializer_list<qint64> parts)
{
    QString key;
    key.reserve(name.size() + qsizetype(parts.size()) * 17);
    key += name;
    for (const qint64 part : parts) {
        key += u'/';
        key += QString::number(part, 16);
    }
    return key;
}

// A style that is the application's style, asked afresh at each call (so a change of zoom
// carries over): the base of a widget's own style that draws one part in its own way and
// leaves the rest as it is.
class ForwardingStyle : public QStyle {
    Q_OBJECT
public:
    void polish(QWidget* widget) override;
    void unpolish(QWidget* widget) override;
    void polish(QApplication* application) override;
    void unpolish(QApplication* application) override;
    void polish(QPalette& palette) override;
    QRect itemTextRect(const QFontMetrics& metrics, const QRect& rect, int flags, bool enabled,
        const QString& text) const override;
    QRect itemPixmapRect(const QRect& rect, int flags, const QPixmap& pixmap) const override;
    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette, bool enabled,
        const QString& text, QPalette::ColorRole textRole = QPalette::NoRole) const override;
    void drawItemPixmap(QPainter* painter, const QRect& rect, int alignment, const QPixmap& pixmap) const override;
    QPalette standardPalette() const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption* option, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& point,
        const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
        const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contents,
        const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
        QStyleHintReturn* returned = nullptr) const override;
    QPixmap standardPixmap(StandardPixmap pixmap, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr) const override;
    QPixmap generatedIconPixmap(QIcon::Mode mode, const QPixmap& pixmap, const QStyleOption* option) const override;
    int layoutSpacing(QSizePolicy::ControlType first, QSizePolicy::ControlType second, Qt::Orientation orientation,
        const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;

protected:
    // The style every call is handed to.
    static QStyle& applicationStyle();

    // Paints the option's part from its copy in QPixmapCache, found by the key (see
    // styleCopyKey) and the painter's pixel ratio; the first time, `draw` paints it into the
    // copy with the option moved to the origin.
    template <typename Option, typename Draw>
    static void drawFromCopy(QPainter* painter, const Option& option, const QString& key, Draw draw)
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        // The ratio's bits: every ratio its own copy, without formatting a double.
        const QString held = key + u'/' + QString::number(std::bit_cast<quint64>(ratio), 16);
        QPixmap copy;
        if (!QPixmapCache::find(held, &copy)) {
            copy = QPixmap(option.rect.size() * ratio);
            copy.setDevicePixelRatio(ratio);
            copy.fill(Qt::transparent);
            Option atOrigin = option;
            atOrigin.rect.moveTopLeft(QPoint(0, 0));
            QPainter drawing(&copy);
            draw(atOrigin, drawing);
            drawing.end();
            QPixmapCache::insert(held, copy);
        }
        // In bands short enough that the raster engine blends each on this thread: a taller
        // one it splits among its painting threads, and waits for them, which costs
        // milliseconds while the pool keeps the cores busy.
        constexpr int kBand = 64;
        const int height = copy.height();
        for (int top = 0; top < height; top += kBand) {
            const QRect band(0, top, copy.width(), std::min(kBand, height - top));
            painter->drawPixmap(QRectF(option.rect.topLeft() + QPointF(0, top / ratio), QSizeF(band.size()) / ratio), copy, band);
        }
    }
};

} // namespace ravelin::design
