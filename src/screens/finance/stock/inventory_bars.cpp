/*
 * Paints two slim bars: the split of stock value between the A, B and C tiers, and how far a
 * product's weeks of stock fill their scale. abcSegmentWidths turns a summary into pixel widths,
 * which AbcBar lays side by side from the left. WeeksOfStockBar keeps only the number of weeks and
 * asks shared helpers for its fill and colour. Both work out their geometry while painting, so a
 * resize needs no extra step.
 */
#include "screens/finance/stock/inventory_bars.h"

#include "utils/stock/inventory_rows.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ravelin::finance_stock {

const std::array<QColor, 3>& abcTierColours()
{
    static const std::array<QColor, 3> colours{QColor(0x2E, 0x7D, 0x32), QColor(0xF4, 0x51, 0x1E), QColor(0x39, 0x49, 0xAB)};
    return colours;
}

std::array<int, 3> abcSegmentWidths(const AbcSummary& summary, int width)
{
    const std::array<const AbcTierSummary*, 3> tiers{&summary.a, &summary.b, &summary.c};
    std::array<qint64, 3> weights{};
    qint64 total = 0;
    for (size_t i = 0; i < tiers.size(); ++i) {
        // A share of 0.4567 weighs 457. A negative share counts as 0, so a segment's right edge
        // can't fall left of its start.
        weights[i] = tiers[i]->count == 0 ? 0 : std::max<qint64>(0, std::llround(tiers[i]->valueShare * 1000));
        total += weights[i];
    }
    std::array<int, 3> widths{};
    // With no weight at all the widths stay 0, which also keeps the division below from dividing
    // by zero.
    if (total == 0)
        return widths;
    // Each edge rounded from the running sum, so the segments fill the width exactly.
    qint64 running = 0;
    int left = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        running += weights[i];
        // Three weights of 333 over a width of 100 give edges at 33, 67 and 100, so widths of 33,
        // 34 and 33. Rounding each width by itself would give 99.
        const int right = int(std::llround(double(running) * width / double(total)));
        widths[i] = right - left;
        left = right;
    }
    return widths;
}

AbcBar::AbcBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("abcBar"));
    setFixedHeight(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AbcBar::setSummary(const AbcSummary& summary)
{
    summary_ = summary;
    update();
}

void AbcBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 3, 3);
    painter.setClipPath(clip);
    const std::array<int, 3> widths = abcSegmentWidths(summary_, width());
    int left = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] > 0)
            painter.fillRect(QRect(left, 0, widths[i], height()), abcTierColours()[i]);
        left += widths[i];
    }
}

WeeksOfStockBar::WeeksOfStockBar(double weeks, QWidget* parent) : QWidget(parent), weeks_(weeks)
{
    setObjectName(QStringLiteral("weeksOfStockBar"));
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double WeeksOfStockBar::fill() const { return weeksOfStockFill(weeks_); }

QColor WeeksOfStockBar::colour() const { return weeksOfStockColour(weeks_); }

void WeeksOfStockBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    QColor track = colour();
    // The unfilled track is the bar's own colour at 15 % opacity, so it follows the weeks as the
    // fill does.
    track.setAlphaF(0.15);
    painter.setBrush(track);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    const qreal filled = width() * fill();
    if (filled > 0) {
        painter.setBrush(colour());
        painter.drawRoundedRect(QRectF(0, 0, filled, height()), radius, radius);
    }
}

} // namespace ravelin::finance_stock
