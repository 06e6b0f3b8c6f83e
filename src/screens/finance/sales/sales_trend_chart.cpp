/*
 * Draws revenue per time bucket as a row of bars, each with a tick label below and the figures in
 * its tooltip. The constructor finds the peak once, scales the bars against it and builds a fixed
 * set of widgets; nothing is updated afterwards. A row wider than the chart scrolls sideways under
 * the caption.
 */
#include "screens/finance/sales/sales_trend_chart.h"

#include "utils/sales/sales_report_texts.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::sales {

namespace {

// Starting from 0 makes an empty list, or one with no positive revenue, peak at 0, and shows()
// then gives false.
qint64 peakOf(const QList<SalesGroup>& buckets)
{
    qint64 peak = 0;
    for (const SalesGroup& bucket : buckets)
        peak = std::max(peak, bucket.revenuePence);
    return peak;
}

// One bar with rounded top corners, standing on the foot of its box.
class TrendBar : public QWidget {
public:
    TrendBar(int height, QWidget* parent) : QWidget(parent), height_(height)
    {
        setFixedSize(SalesTrendChart::kBarWidth, SalesTrendChart::kBarMost);
    }
    int barHeight() const { return height_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bar(0, SalesTrendChart::kBarMost - height_, width(), height_);
        QPainterPath path;
        // Half the height at most, so a bar of 2 pixels gets a radius of 1.
        const qreal radius = std::min<qreal>(3, height_ / 2.0);
        // The shape runs past the foot by the radius and the clip cuts that part off, which leaves
        // the lower corners square. A bar of 48 pixels spans 48 to 96 in the box, its shape 48 to
        // 99.
        path.addRoundedRect(bar.adjusted(0, 0, 0, radius), radius, radius);
        painter.setClipRect(bar);
        painter.fillPath(path, palette().color(QPalette::Highlight));
    }

private:
    int height_;
};

} // namespace

bool SalesTrendChart::shows(const QList<SalesGroup>& buckets) { return peakOf(buckets) > 0; }

// With a peak of 20000 pence, 5000 gives 24 pixels, while 100 would give 0.48 and is raised to 2,
// as is a negative revenue.
int SalesTrendChart::barHeight(qint64 revenuePence, qint64 peakPence)
{
    if (peakPence <= 0)
        return kBarLeast;
    const double share = double(revenuePence) / double(peakPence) * kBarMost;
    return int(std::clamp<double>(share, kBarLeast, kBarMost));
}

QStringList SalesTrendChart::barToolTips() const
{
    QStringList tips;
    for (const QWidget* bar : bars_)
        tips.append(bar->toolTip());
    return tips;
}

SalesTrendChart::SalesTrendChart(const QList<SalesGroup>& buckets, SalesGrouping grouping, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesTrendChart"));
    setFixedHeight(kHeight);
    const qint64 peak = peakOf(buckets);
    auto* layout = new QVBoxLayout(this);
    caption_ = ui::plainLabel(QStringLiteral("Revenue per ") + groupingAdjective(grouping) + QStringLiteral(" bucket  \u00b7  peak ")
            + reportMoney0(double(peak) / 100),
        this);
    layout->addWidget(caption_);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    auto* row = new QWidget(scroll);
    auto* bars = new QHBoxLayout(row);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(4);
    QFont tickFont = font();
    tickFont.setPointSize(8);
    for (const SalesGroup& bucket : buckets) {
        auto* column = new QWidget(row);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        auto* bar = new TrendBar(barHeight(bucket.revenuePence, peak), column);
        bar->setToolTip(ui::plainToolTip(bucketLabel(bucket.key, grouping) + u'\n' + reportMoney(bucket.revenue())
            + QStringLiteral(" \u00b7 ") + QString::number(bucket.units) + QStringLiteral(" units")));
        stack->addWidget(bar, 0, Qt::AlignHCenter | Qt::AlignBottom);
        QLabel* tick = ui::plainLabel(bucketTick(bucket.key, grouping), column);
        tick->setWordWrap(false);
        tick->setFont(tickFont);
        tick->setFixedWidth(kTickWidth);
        tick->setAlignment(Qt::AlignHCenter);
        stack->addWidget(tick, 0, Qt::AlignHCenter);
        bars->addWidget(column, 0, Qt::AlignBottom);
        // bars_ and heights_ grow together, so an index means the same bucket in both.
        bars_.append(bar);
        heights_.append(bar->barHeight());
    }
    // Keeps a few bars together on the left instead of spread over the width.
    bars->addStretch();
    scroll->setWidget(row);
    layout->addWidget(scroll, 1);
}

} // namespace ravelin::sales
