/*
 * Turns a finished SalesComparison into widgets. SalesComparisonChart finds the largest figure of
 * both years, builds the texts around it and hands the buckets with that maximum to
 * ComparisonBars, which scales them, paints them into a kept picture and answers tooltips. Sizing,
 * painting and hit testing share columnWidth(), so they agree on where a bucket lies. The content
 * is fixed at construction: a new comparison needs a new chart. SalesPeriodSelector stands apart
 * and reports a tapped period through its callback.
 */
#include "screens/dashboard/sales_comparison_chart.h"

#include "screens/dashboard/dashboard_card.h"
#include "screens/finance/sales/history_panels.h"
#include "utils/money_text.h"
#include "utils/sales/sales_comparison_texts.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::sales {

namespace {

const QColor kRiseColour(0x38, 0x8E, 0x3C);
const QColor kFallColour(0xD3, 0x2F, 0x2F);

// The sizes of the bars, compact and full.
struct BarMeasures {
    int barWidth;
    // The height of a bar that equals the scale's maximum.
    int tallest;
    // Empty pixels after a pair, which part it from the next bucket.
    int gapAfter;
    // The strip under the bars, including the 3 pixels left free above the text.
    int labelHeight;
    int labelPixels;
};
// Compact gives columns of 2 * 7 + 2 + 3 = 19 pixels and a height of 64 + 14 = 78; full gives 2 *
// 10 + 2 + 6 = 28 and 110 + 22 = 132.
constexpr BarMeasures kCompactBars{7, 64, 3, 14, 7};
constexpr BarMeasures kFullBars{10, 110, 6, 22, 9};
constexpr int kBetweenBars = 2;

const BarMeasures& barMeasures(bool compact) { return compact ? kCompactBars : kFullBars; }

// Takes the colour by value, so the caller's own stays opaque; alpha runs from 0 to 1.
QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

QLabel* mutedComparisonLabel(const QString& text, QWidget* parent)
{
    QLabel* label = ui::plainLabel(text, parent);
    setTileFont(label, 11, false);
    setTileTextColour(label, QColor::fromRgbF(0, 0, 0, 0.55f));
    return label;
}

} // namespace

ComparisonBars::ComparisonBars(QList<ComparisonBucket> buckets, qint64 scaleMax, bool compact, QWidget* parent)
    : QWidget(parent), buckets_(std::move(buckets)), scaleMax_(scaleMax), compact_(compact)
{
    setObjectName(QStringLiteral("comparisonBars"));
    const BarMeasures& m = barMeasures(compact_);
    // Fixed, so that the scroll area around it scrolls and doesn't squeeze the bars: seven compact
    // buckets take 7 * 19 = 133 by 78 pixels.
    setFixedSize(int(buckets_.size()) * columnWidth(), m.tallest + m.labelHeight);
}

int ComparisonBars::columnWidth() const
{
    const BarMeasures& m = barMeasures(compact_);
    return 2 * m.barWidth + kBetweenBars + m.gapAfter;
}

// Scales pence to pixels, rounding down. With a maximum of 10000 and 64 pixels, 2500 gives 16,
// while 100 gives 0.64, which is cut to 0 and raised to 2 so that a small sale still shows. Zero
// and negative sums get no height, and a scale of zero is caught before the division.
int ComparisonBars::barHeight(qint64 pence) const
{
    const int tallest = barMeasures(compact_).tallest;
    if (pence <= 0 || scaleMax_ <= 0)
        return 0;
    const int height = int(double(pence) / double(scaleMax_) * tallest);
    return std::clamp(height, 2, tallest);
}

QPair<std::optional<int>, int> ComparisonBars::barHeights(qsizetype bucket) const
{
    // A prior year without a record stays nullopt, which differs from a recorded zero with its
    // height of 0. The index has to be within the list.
    const ComparisonBucket& b = buckets_.at(bucket);
    return {b.priorPence ? std::optional<int>(barHeight(*b.priorPence)) : std::nullopt, barHeight(b.currentPence)};
}

std::optional<qsizetype> ComparisonBars::bucketAt(const QPoint& point) const
{
    // Negative x is refused before dividing, because -5 / 19 is 0 in C++ and would hit the first
    // bucket.
    if (point.x() < 0 || point.y() < 0 || point.y() >= height())
        return std::nullopt;
    // The gap after a pair counts towards the bucket on its left: in compact size x = 40 gives 40
    // / 19 = 2, the third bucket.
    const qsizetype index = point.x() / columnWidth();
    if (index >= buckets_.size())
        return std::nullopt;
    return index;
}

void ComparisonBars::paintEvent(QPaintEvent*)
{
    // The bars never change once made, while the window paints them again whenever anything
    // around them moves: they are drawn once into a picture, and each paint copies it.
    const qreal ratio = devicePixelRatioF();
    // Draws anew on the first paint, after event() has dropped the picture, and when the pixel
    // ratio or the size differs.
    if (drawn_.isNull() || drawn_.devicePixelRatio() != ratio || drawn_.deviceIndependentSize() != QSizeF(size())) {
        // Sized in device pixels, 266 by 156 for a 133 by 78 widget at ratio 2; setting the ratio
        // lets drawBars() go on in widget coordinates.
        drawn_ = QPixmap(size() * ratio);
        drawn_.setDevicePixelRatio(ratio);
        // A new QPixmap holds undefined pixels until it is filled.
        drawn_.fill(Qt::transparent);
        QPainter painter(&drawn_);
        drawBars(painter);
    }
    QPainter(this).drawPixmap(0, 0, drawn_);
}

void ComparisonBars::drawBars(QPainter& painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    const BarMeasures& m = barMeasures(compact_);
    const QColor primary = palette().color(QPalette::Highlight);
    const QColor muted = palette().color(QPalette::WindowText);
    QFont labels = font();
    labels.setPixelSize(m.labelPixels);
    painter.setFont(labels);
    for (qsizetype i = 0; i < buckets_.size(); ++i) {
        const int left = int(i) * columnWidth();
        const auto [prior, current] = barHeights(i);
        if (prior) {
            // The half-pixel inset and the width less one keep the 1-pixel outline inside the
            // bar's slot: from 0.5 to 6.5, the pen covers 0 to 7.
            const QRectF bar(left + 0.5, m.tallest - *prior + 0.5, m.barWidth - 1, *prior);
            paintTopRoundedBar(painter, bar, 2, withAlpha(muted, 0.22), QPen(withAlpha(muted, 0.55), 1));
        }
        // y grows downwards, so a bar starts at tallest minus its height and ends on the common
        // base line.
        const QRectF bar(left + m.barWidth + kBetweenBars, m.tallest - current, m.barWidth, current);
        paintTopRoundedBar(painter, bar, 2, primary, Qt::NoPen);
        painter.setPen(muted);
        const QRect label(left, m.tallest + 3, 2 * m.barWidth + kBetweenBars, m.labelHeight - 3);
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, buckets_.at(i).label);
    }
}

bool ComparisonBars::event(QEvent* event)
{
    // The picture holds the old colours and font, so it is dropped here; the event still goes on
    // to QWidget.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        drawn_ = QPixmap();
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (const std::optional<qsizetype> bucket = bucketAt(help->pos()))
            QToolTip::showText(help->globalPos(), ui::plainToolTip(comparisonBucketTip(buckets_.at(*bucket))), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Builds the parts from top to bottom. Both early returns leave bars_ null, so bars() gives a
// widget only when there are sales to draw.
SalesComparisonChart::SalesComparisonChart(const SalesComparison& comparison, bool compact, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesComparisonChart"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const auto note = [&](const QString& text) {
        QLabel* label = mutedComparisonLabel(text, this);
        label->setContentsMargins(0, 16, 0, 16);
        column->addWidget(label);
    };
    if (comparison.buckets.isEmpty()) {
        note(QStringLiteral("No sales data for this period yet."));
        return;
    }
    // One maximum over both years keeps the pairs comparable: with 5000 this year and 8000 last
    // year, the compact bars are 40 and 64 pixels high.
    qint64 scaleMax = 0;
    for (const ComparisonBucket& bucket : comparison.buckets)
        scaleMax = std::max({scaleMax, bucket.currentPence, bucket.priorPence.value_or(0)});
    if (scaleMax <= 0) {
        note(QStringLiteral("No sales recorded in this period."));
        return;
    }

    auto* headline = new QHBoxLayout;
    headline->setSpacing(8);
    QLabel* total = ui::boldPlainLabel(money::wholePounds(comparison.current.totalPence), this);
    total->setWordWrap(false);
    setTileFont(total, compact ? 18 : 26, true);
    headline->addWidget(total);
    if (const std::optional<QString> change = comparisonChangeText(comparison)) {
        // Relies on change() holding a value whenever there is a change text. No change at all
        // counts as a rise.
        const bool rise = *comparison.change() >= 0;
        const QColor colour = rise ? kRiseColour : kFallColour;
        QLabel* chip = tileChip(
            (rise ? QStringLiteral("\u2191 ") : QStringLiteral("\u2193 ")) + *change, colour, 0.14, 12, QFont::Bold, this);
        chip->setObjectName(rise ? QStringLiteral("changeUp") : QStringLiteral("changeDown"));
        headline->addWidget(chip);
    } else {
        QLabel* none = mutedComparisonLabel(comparisonNoChangeText(comparison), this);
        none->setWordWrap(false);
        headline->addWidget(none);
    }
    headline->addStretch();
    column->addLayout(headline);
    column->addWidget(mutedComparisonLabel(comparisonDaysLine(comparison), this));
    if (const QString partial = comparisonPartialNote(comparison); !partial.isEmpty()) {
        QLabel* label = mutedComparisonLabel(partial, this);
        QFont italic = label->font();
        italic.setItalic(true);
        label->setFont(italic);
        column->addWidget(label);
    }
    column->addSpacing(compact ? 8 : 12);

    bars_ = new ComparisonBars(comparison.buckets, scaleMax, compact, this);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(bars_);
    scroll->setWidgetResizable(false);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars fixed their size in their constructor, so their height is already known here.
    scroll->setFixedHeight(bars_->height() + 14);
    column->addWidget(scroll);

    if (!compact) {
        auto* legend = new QWidget(this);
        auto* flow = new ui::FlowLayout(legend, 14);
        const QColor primary = palette().color(QPalette::Highlight);
        const QColor muted = palette().color(QPalette::WindowText);
        const auto swatch = [&](const QString& style, const QString& text) {
            auto* item = new QWidget(legend);
            auto* row = new QHBoxLayout(item);
            row->setContentsMargins(0, 0, 0, 0);
            auto* square = new QLabel(item);
            square->setFixedSize(9, 9);
            square->setStyleSheet(style);
            row->addWidget(square);
            row->addWidget(mutedComparisonLabel(text, item));
            flow->addWidget(item);
        };
        swatch(QStringLiteral("background: %1; border-radius: 2px;").arg(primary.name()), QStringLiteral("This year"));
        // arg() replaces the lowest marker wherever it occurs, so three values fill both colours.
        // The 22% and 55% match the alphas in drawBars().
        swatch(QStringLiteral("background: rgba(%1, %2, %3, 22%); border: 1px solid rgba(%1, %2, %3, 55%); border-radius: 2px;")
                   .arg(muted.red())
                   .arg(muted.green())
                   .arg(muted.blue()),
            QStringLiteral("Last year"));
        flow->addWidget(mutedComparisonLabel(QStringLiteral("peak ") + money::wholePounds(scaleMax), legend));
        column->addSpacing(8);
        column->addWidget(legend);
    }
}

QStringList SalesComparisonChart::shownTexts() const
{
    QStringList texts;
    for (const QLabel* label : findChildren<QLabel*>()) {
        // The legend's colour squares are labels without text and are left out.
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    return texts;
}

SalesPeriodSelector::SalesPeriodSelector(
    SalesPeriod selected, std::function<void(SalesPeriod)> onChanged, bool compact, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesPeriodSelector"));
    auto* flow = new ui::FlowLayout(this, 6);
    for (SalesPeriod period : kSalesPeriods) {
        auto* chip = new QPushButton(compact ? salesPeriodCompactLabel(period) : salesPeriodLabel(period), this);
        chip->setCheckable(true);
        chip->setChecked(period == selected);
        chip->setFlat(period != selected);
        chip->setStyleSheet(QStringLiteral("font-size: %1px; padding: 2px 8px;").arg(compact ? 11 : 12));
        // Qt toggles a checkable button before clicked is sent, so the handler puts the chip back
        // and then reports. With Month selected, a tap on Week leaves Month marked; the new choice
        // shows once a selector is built with it.
        connect(chip, &QPushButton::clicked, this, [chip, period, onChanged, selected] {
            chip->setChecked(period == selected);
            if (onChanged)
                onChanged(period);
        });
        flow->addWidget(chip);
        chips_.append(chip);
    }
}

} // namespace ravelin::sales
