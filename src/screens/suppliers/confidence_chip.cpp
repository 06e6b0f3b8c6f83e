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

StatusTone toneOf(MatchConfidence confidence)
{
    switch (confidence) {
    case MatchConfidence::high:
        return StatusTone::good;
    case MatchConfidence::medium:
        return StatusTone::warning;
    case MatchConfidence::low:
        return StatusTone::neutral;
    }
    return StatusTone::neutral;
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
    const StatusTheme theme = design::statusThemeOf(palette);
    const StatusTone tone = toneOf(confidence);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(chip), size.height() / 2.0, size.height() / 2.0);
    painter->fillPath(path, statusTint(theme, tone, 1.5));
    painter->setFont(font);
    painter->setPen(statusBase(theme, tone));
    painter->drawText(chip, Qt::AlignCenter, confidenceLabel(confidence));
    painter->restore();
}

} // namespace ravelin::suppliers
