#include "screens/suppliers/confidence_chip.h"

#include "design/status_tone.h"
#include "design/widgets/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ravelin::suppliers {

namespace {

constexpr int kPadX = 6;
constexpr int kPadY = 2;

// Green, orange and grey in the theme's light or dark variant.
QColor colourOf(MatchConfidence confidence, const StatusTheme& theme)
{
    switch (confidence) {
    case MatchConfidence::high:
        return statusBase(theme, StatusTone::good);
    case MatchConfidence::medium:
        return theme.dark ? QColor(0xFF, 0xB7, 0x4D) : QColor(0xFB, 0x8C, 0x00);
    case MatchConfidence::low:
        return statusBase(theme, StatusTone::neutral);
    }
    return statusBase(theme, StatusTone::neutral);
}

QFont chipFont(QFont font)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 0.85);
    else
        font.setPixelSize(std::max(1, int(font.pixelSize() * 0.85)));
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

QString confidenceLabel(MatchConfidence confidence)
{
    switch (confidence) {
    case MatchConfidence::high:
        return QStringLiteral("High");
    case MatchConfidence::medium:
        return QStringLiteral("Medium");
    case MatchConfidence::low:
        return QStringLiteral("Low");
    }
    return QString();
}

QSize confidenceChipSize(MatchConfidence confidence, const QFont& font)
{
    const QFontMetrics metrics(chipFont(font));
    return {metrics.horizontalAdvance(confidenceLabel(confidence)) + 2 * kPadX, metrics.height() + 2 * kPadY};
}

void paintConfidenceChip(QPainter* painter, const QRect& within, MatchConfidence confidence, const QPalette& palette)
{
    const QFont font = chipFont(painter->font());
    const QSize size = confidenceChipSize(confidence, painter->font());
    const QRect chip(within.right() - size.width() + 1, within.center().y() - size.height() / 2, size.width(), size.height());
    const QColor colour = colourOf(confidence, design::statusThemeOf(palette));
    QColor pale = colour;
    pale.setAlphaF(0.12);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(chip), size.height() / 2.0, size.height() / 2.0);
    painter->fillPath(path, pale);
    painter->setFont(font);
    painter->setPen(colour);
    painter->drawText(chip, Qt::AlignCenter, confidenceLabel(confidence));
    painter->restore();
}

} // namespace ravelin::suppliers
