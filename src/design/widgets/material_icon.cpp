#include "design/widgets/material_icon.h"

#include "design/material_icons.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPixmapCache>

#include <bit>

namespace ravelin::ui {

namespace {

// The theme's usual badge colour (Material's error red).
const QColor kDefaultBadgeColor(0xB3, 0x26, 0x1E);

QString loadedFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/assets/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QString glyph(const QString& name)
{
    const char32_t code = materialCodePoint(name);
    return QString::fromUcs4(&code, 1);
}

} // namespace

QFont materialIconFont(int pixelSize)
{
    QFont font(loadedFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    return font;
}

QPixmap materialPixmap(const QString& name, int pixelSize, const QColor& color, qreal devicePixelRatio)
{
    // Screens draw the same few icons over and over: each is drawn once and then copied
    // from QPixmapCache, which shares its pixels. The key is made on every call, so it is
    // built without argument formatting or locale: the ratio by its bits.
    const QString key = QStringLiteral("material:") + name + u':' + QString::number(pixelSize) + u':'
        + QString::number(color.rgba(), 16) + u':' + QString::number(std::bit_cast<quint64>(devicePixelRatio), 16);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap))
        return pixmap;
    pixmap = QPixmap(QSize(pixelSize, pixelSize) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(materialIconFont(pixelSize));
    painter.setPen(color);
    painter.drawText(QRect(0, 0, pixelSize, pixelSize), Qt::AlignCenter, glyph(name));
    painter.end();
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon materialIcon(const QString& name, const QColor& color, int pixelSize)
{
    return QIcon(materialPixmap(name, pixelSize, color, 2.0));
}

IconBadge::IconBadge(QWidget* parent) : QWidget(parent), color_(palette().color(QPalette::WindowText))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void IconBadge::setIconName(const QString& name)
{
    name_ = name;
    update();
}

void IconBadge::setIconSize(int pixelSize)
{
    size_ = pixelSize;
    updateGeometry();
    update();
}

void IconBadge::setColor(const QColor& color)
{
    color_ = color;
    update();
}

void IconBadge::setCount(int count)
{
    count_ = count;
    update();
}

void IconBadge::setBadgeColor(const QColor& color)
{
    badgeColor_ = color;
    update();
}

QSize IconBadge::sizeHint() const { return {size_ + 8, size_ + 4}; }

void IconBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRect iconRect((width() - size_) / 2, (height() - size_) / 2, size_, size_);
    painter.setFont(materialIconFont(size_));
    painter.setPen(color_);
    painter.drawText(iconRect, Qt::AlignCenter, glyph(name_));
    if (count_ <= 0)
        return;
    QFont font = this->font();
    font.setPointSize(8);
    font.setBold(true);
    painter.setFont(font);
    const QString text = badgeText();
    const int h = QFontMetrics(font).height();
    const int w = std::max(h, QFontMetrics(font).horizontalAdvance(text) + 6);
    const QRect badge(std::min(iconRect.right() - w / 2, width() - w), 0, w, h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeColor_.isValid() ? badgeColor_ : kDefaultBadgeColor);
    painter.drawRoundedRect(badge, h / 2.0, h / 2.0);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, text);
}

} // namespace ravelin::ui
