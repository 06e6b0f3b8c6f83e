/*
 * Draws average takings by hour of day inside a section that can be folded shut. While open, the
 * section gathers the providers' values into one HourView and hands it to a fresh body, which
 * picks an error, loading, empty, blended or weekday view. The chips work on providers that the
 * section follows, so a choice comes back as a redraw and no chart is updated in place. The
 * weekday view keeps its own copy of the figures, because it goes on drawing after the body's
 * constructor has returned.
 */
#include "screens/finance/sales/time_of_day_section.h"

#include "design/widgets/theme.h"
#include "providers/device_providers.h"
#include "providers/people/shop_hours_provider.h"
#include "providers/sales/hourly_sales_provider.h"
#include "screens/finance/sales/history_panels.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "utils/sales/dow_breakdown.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::sales {

namespace {

constexpr double kOutsideOpacity = 0.35;

QString hourPounds(double pence) { return money::wholePounds(pence::rounded(pence)); }

QString hourOverDays(int days) { return QStringLiteral("over %1 day%2").arg(days).arg(days == 1 ? "" : "s"); }

// Read from the palette at each call, so a bar repainted after a palette change takes the new
// highlight.
QColor hourBarColour(const QWidget* widget, bool open)
{
    QColor colour = widget->palette().color(QPalette::Highlight);
    if (!open)
        colour.setAlphaF(float(kOutsideOpacity));
    return colour;
}

QLabel* hourError(const QString& text, QWidget* parent)
{
    QLabel* label = historySmall(text, parent);
    historyTint(label, design::errorColour(parent->palette()));
    return label;
}

} // namespace

// Both arms of the count test add one line, which keeps the tooltip at five. The average sale is
// given only where there was a sale to average.
QString hourTip(const HourStat& stat, bool open)
{
    QStringList lines{hourRangeLabel(stat.hour), open ? QStringLiteral("Shop open") : QStringLiteral("Outside opening hours"),
        hourPounds(stat.averagePence()) + QStringLiteral(" average")};
    if (stat.count > 0)
        lines.append(money::fixed(stat.salesPerDay(), 1) + QStringLiteral(" sales/day \u00b7 ")
            + hourPounds(stat.averageSalePence()) + QStringLiteral(" average sale"));
    else
        lines.append(QStringLiteral("No sales"));
    lines.append(hourOverDays(stat.days));
    return lines.join(u'\n');
}

QString salesPerDayText(const HourStat& stat)
{
    // Tests the count and not the rate, so a single sale in a long period still gives a figure
    // instead of the dash.
    if (stat.count == 0)
        return QStringLiteral("\u2014");
    const double perDay = stat.salesPerDay();
    return money::fixed(perDay, perDay < 10 ? 1 : 0);
}

HourBar::HourBar(const HourStat& stat, bool open, double scalePence, QWidget* parent) : QWidget(parent), open_(open)
{
    setObjectName(QStringLiteral("hourBar"));
    const double average = stat.averagePence();
    // The bar's share of the tallest average, in pixels: with a scale of 20000 pence, 5000 gives
    // 27.5, rounded to 28. The lower bound of 3 keeps a small taking above the 2-pixel stub of an
    // hour at zero or below; 100 pence would come to 1 and is drawn as 3. scalePence must be above
    // zero whenever the average is.
    height_ = average > 0 ? std::clamp(int(std::lround(average / scalePence * kTallest)), 3, kTallest) : 2;
    setFixedSize(kWidth, kTallest);
    setToolTip(ui::plainToolTip(hourTip(stat, open)));
}

void HourBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt's y runs downwards, so a bar of 28 starts at y 82 and ends at the widget's foot at 110.
    paintTopRoundedBar(painter, QRectF(0, kTallest - height_, kWidth, height_), 3, hourBarColour(this, open_), Qt::NoPen);
}

SalesByHourChart::SalesByHourChart(
    const QList<HourStat>& stats, const std::optional<OpenWindow>& window, bool salesPerDayLine, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesByHourChart"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // An hour counts if it had a sale or falls in opening time, so quiet open hours at either end
    // stay on the chart.
    const auto worthy = [&](const HourStat& stat) { return stat.count > 0 || inOpenWindow(stat.hour, window); };
    const auto first = std::find_if(stats.cbegin(), stats.cend(), worthy);
    if (first == stats.cend()) {
        column->addWidget(historyMuted(QStringLiteral("No sales in this period."), this));
        return;
    }
    // base() of a reverse iterator points one past the element found, so first and last form a
    // half-open range. Given an entry for each hour, no window and sales only at 9 and 17, it runs
    // from 9 up to but not including 18, and the empty hours between are kept.
    const auto last = std::find_if(stats.crbegin(), stats.crend(), worthy).base();
    // The tallest average in the range sets the scale for this chart alone, so bar heights can't
    // be compared between two weekdays' charts.
    double scale = 0;
    for (auto stat = first; stat != last; ++stat)
        scale = std::max(scale, stat->averagePence());
    if (scale <= 0)
        scale = 1;

    auto* legend = new QWidget(this);
    legend->setObjectName(QStringLiteral("hourLegend"));
    auto* flow = new ui::FlowLayout(legend, 14);
    if (window && window->isOpen) {
        flow->addWidget(historySwatch(hourBarColour(this, true), QStringLiteral("Shop open"), legend));
        flow->addWidget(historySwatch(hourBarColour(this, false), QStringLiteral("Outside opening hours"), legend));
    } else {
        flow->addWidget(historySwatch(hourBarColour(this, true), QStringLiteral("Takings"), legend));
    }
    flow->addWidget(historyMuted(QStringLiteral("average per day"), legend));
    column->addWidget(legend);

    auto* row = new QWidget(this);
    auto* hours = new QHBoxLayout(row);
    hours->setContentsMargins(0, 0, 0, 0);
    hours->setSpacing(4);
    const QColor muted = historyMutedColour(this);
    for (auto stat = first; stat != last; ++stat) {
        auto* cell = new QWidget(row);
        cell->setObjectName(QStringLiteral("hourCell"));
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        // Goes by money, while the sales line below goes by the count, so an hour whose sales came
        // to nothing has a dash on top and still a rate at the foot.
        const bool took = stat->averagePence() > 0;
        QLabel* value = historySmall(took ? hourPounds(stat->averagePence()) : QStringLiteral("\u2014"), cell);
        value->setObjectName(QStringLiteral("hourValue"));
        value->setWordWrap(false);
        historySemiBold(value);
        if (!took)
            historyTint(value, muted);
        stack->addStretch(1);
        stack->addWidget(value, 0, Qt::AlignHCenter);
        // The bar stands at the foot of its full height, so bars line up at the bottom.
        auto* bar = new HourBar(*stat, inOpenWindow(stat->hour, window), scale, cell);
        bars_.append(bar);
        stack->addWidget(bar, 0, Qt::AlignHCenter);
        // Cells are as wide as their words: one-line labels spare the window a wrapping
        // layout for each of a week's worth of charts.
        stack->addWidget(historyOneLine(historySmall(hourLabel(stat->hour), cell)), 0, Qt::AlignHCenter);
        if (salesPerDayLine) {
            QLabel* perDay = historyOneLine(historyMuted(salesPerDayText(*stat), cell));
            perDay->setObjectName(QStringLiteral("hourSalesPerDay"));
            stack->addWidget(perDay, 0, Qt::AlignHCenter);
        }
        hours->addWidget(cell, 0, Qt::AlignBottom);
    }
    hours->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(row);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // No vertical scroll bar can appear, so the height must hold the whole row; the extra 14
    // pixels leave room for a horizontal scroll bar, which takes its height from the area.
    scroll->setFixedHeight(row->sizeHint().height() + 14);
    column->addWidget(scroll);
}

TimeOfDayBody::TimeOfDayBody(const HourView& view, std::function<void()> retry, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timeOfDayBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Error, then loading, then an empty period: each returns, so the views below run only with
    // loaded sales and a day count other than zero.
    if (view.sales.hasError()) {
        auto* line = new QWidget(this);
        line->setObjectName(QStringLiteral("hourlyError"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(hourError(QStringLiteral("Could not load sales: ") + view.sales.error(), line), 1);
        auto* again = new QPushButton(QStringLiteral("Retry"), line);
        again->setObjectName(QStringLiteral("hourlyRetry"));
        // The callback is copied into the slot, as the constructor's argument may be gone by the
        // time of a click. An empty std::function throws when called, hence the test.
        connect(again, &QPushButton::clicked, this, [retry] {
            if (retry)
                retry();
        });
        row->addWidget(again);
        column->addWidget(line);
        return;
    }
    if (!view.sales.isData()) {
        column->addWidget(historyLoading(QStringLiteral("Reading individual sales\u2026 the first time this runs it "
                                                        "fetches two years of orders and can take a minute or two. After "
                                                        "that it is cached and instant."),
            this));
        return;
    }
    if (view.shape.days == 0) {
        column->addWidget(historyMuted(QStringLiteral("No sales in this period."), this, false));
        return;
    }
    if (view.perWeekday)
        perWeekday(view);
    else
        blended(view);
}

void TimeOfDayBody::blended(const HourView& view)
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->addWidget(historyMuted(QStringLiteral("Averaged over %1 day%2  \u00b7  ")
                                       .arg(view.shape.days)
                                       .arg(view.shape.days == 1 ? "" : "s")
            + hourChannelLabel(view.channel).toLower(),
        this));
    if (const std::optional<HourStat> peak = peakHour(view.profile))
        column->addWidget(historyMuted(QStringLiteral("Busiest: ") + hourRangeLabel(peak->hour), this));
    auto* chart = new SalesByHourChart(view.profile, view.today, true, this);
    charts_.append(chart);
    column->addWidget(chart);
    const auto labels = [](const QList<HourStat>& hours) {
        QStringList texts;
        for (const HourStat& stat : hours)
            texts.append(hourLabel(stat.hour));
        return texts.join(QStringLiteral(", "));
    };
    // Both lists and the chart's colours go by the window of today's weekday, so the same profile
    // can read differently tomorrow.
    if (const QList<HourStat> dead = deadOpenHours(view.profile, view.today); !dead.isEmpty()) {
        QLabel* line = hourError(QStringLiteral("Open but took nothing: ") + labels(dead)
                + QStringLiteral("  \u2014 worth reviewing the opening times."),
            this);
        line->setObjectName(QStringLiteral("deadHours"));
        column->addWidget(line);
    }
    if (const QList<HourStat> outside = takingsOutsideHours(view.profile, view.today); !outside.isEmpty()) {
        QLabel* line = historyMuted(QStringLiteral("Took money outside opening hours: ") + labels(outside)
                + (view.channel == HourChannel::online ? QStringLiteral(" (expected for online)") : QString()),
            this);
        line->setObjectName(QStringLiteral("outsideHours"));
        column->addWidget(line);
    }
}

void TimeOfDayBody::perWeekday(const HourView& view)
{
    // A week of hour charts is hundreds of widgets: the first weekday is drawn now and each
    // next one in a later turn of the event loop, so that no one turn of the window waits
    // for the whole week.
    if (view.byWeekday.isEmpty())
        return;
    // A copy, because view belongs to the caller and is gone when the later turns run.
    pending_ = view;
    addWeekday(view.byWeekday.cbegin().key());
}

// Each call draws one weekday and queues the next key in the map. With keys 1, 3 and 6, the first
// is drawn straight from the constructor and 3 and 6 follow in two later turns; then the copy is
// dropped.
void TimeOfDayBody::addWeekday(int weekday)
{
    const auto found = pending_.byWeekday.constFind(weekday);
    // A body taken out of its section waits only to be deleted.
    if (found == pending_.byWeekday.cend() || !parentWidget())
        return;
    auto* column = static_cast<QVBoxLayout*>(layout());
    QLabel* heading = historyLabel(weekdayName(weekday), this);
    historySemiBold(heading);
    column->addWidget(heading);
    // A weekday without a peak gets words and no chart, so charts() can end with fewer entries
    // than the map.
    if (const std::optional<HourStat> peak = peakHour(found.value())) {
        const int days = pending_.shape.byWeekday.value(weekday);
        column->addWidget(historyMuted(QStringLiteral("Busiest ") + hourRangeLabel(peak->hour)
                + QStringLiteral("  \u00b7  over %1 ").arg(days) + weekdayName(weekday).toLower() + QStringLiteral("s"),
            this));
        auto* chart = new SalesByHourChart(found.value(), pending_.weekdays.value(weekday), false, this);
        charts_.append(chart);
        column->addWidget(chart);
    } else {
        column->addWidget(historyMuted(QStringLiteral("Nothing taken on this day in the period."), this));
    }
    const auto next = std::next(found);
    if (next == pending_.byWeekday.cend()) {
        // Drops the week's figures. found and next pointed into them and can't be used after this.
        pending_ = {};
        return;
    }
    // The body is the timer's context object, so Qt drops the call if the body is deleted first.
    // The key is taken by value now, not looked up later.
    QTimer::singleShot(0, this, [this, weekday = next.key()] { addWeekday(weekday); });
}

TimeOfDaySection::TimeOfDaySection(state::ProviderContainer& container, QWidget* parent)
    : HistorySection(QStringLiteral("schedule"), QStringLiteral("By time of day"), false, parent), container_(container)
{
    setObjectName(QStringLiteral("timeOfDaySection"));
    // Opening subscribes before it reads, so the providers are already followed when redraw() asks
    // for their values.
    connect(this, &HistorySection::openChanged, this, [this] {
        followOnce();
        redraw();
    });
    // Followed even while closed, because redraw() puts the window's label in the note whether the
    // section is open or not.
    ui::follow(this, container_, hourWindowProvider, [this](const auto&) { redrawSoon(); }, ui::Now::No);
    redraw();
}

// following_ is never set back, so closing and opening again adds no second set of follows. A
// section closed again goes on being told of changes; redraw() then stops after the note and the
// clearing.
void TimeOfDaySection::followOnce()
{
    if (following_ || !isOpen())
        return;
    following_ = true;
    const auto soon = [this](const auto&) { redrawSoon(); };
    ui::follow(this, container_, hourlySalesProvider, soon, ui::Now::No);
    ui::follow(this, container_, hourChannelProvider, soon, ui::Now::No);
    ui::follow(this, container_, hourPerWeekdayProvider, soon, ui::Now::No);
    ui::follow(this, container_, hourlyProfileProvider, soon, ui::Now::No);
    ui::follow(this, container_, hourlyProfileByWeekdayProvider, soon, ui::Now::No);
    ui::follow(this, container_, shopHoursConfigProvider, soon, ui::Now::No);
}

void TimeOfDaySection::redraw()
{
    const HourWindow window = container_.read(hourWindowProvider);
    setNote(hourWindowLabel(window));
    clearBody();
    // clearBody() has taken the old body away, so the pointer is reset before the early return;
    // timeOfDayBody() is null while closed.
    body_ = nullptr;
    if (!isOpen())
        return;
    // Filled by position, so the order must match HourView's fields; the last two, today's window
    // and the weekdays' map, are filled in below.
    HourView view{container_.read(hourlySalesProvider), container_.read(hourChannelProvider),
        container_.read(hourPerWeekdayProvider), container_.read(hourWindowShapeProvider),
        container_.read(hourlyProfileProvider), container_.read(hourlyProfileByWeekdayProvider), std::nullopt, {}};
    const int today = container_.read(clockProvider)().toLocalTime().date().dayOfWeek();
    for (int weekday = 1; weekday <= 7; ++weekday)
        view.weekdays.insert(weekday, container_.read(openWindowForProvider(weekday)));
    view.today = view.weekdays.value(today);
    state::ProviderContainer* shared = &container_;
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("hourControls"));
    auto* flow = new ui::FlowLayout(controls, 6);
    addChoiceChips(flow, container_, hourWindowProvider, kHourWindows, &hourWindowLabel, window);
    addChoiceChips(flow, container_, hourChannelProvider, kHourChannels, &hourChannelLabel, view.channel);
    addSwitchChip(flow, container_, hourPerWeekdayProvider, QStringLiteral("Split by weekday"), view.perWeekday);
    body()->addWidget(controls);
    body()->addSpacing(10);
    // Retry only invalidates the sales; their new state comes back through the follow made in
    // followOnce(), which asks for a new body.
    body_ = new TimeOfDayBody(view, [shared] { shared->invalidate(hourlySalesProvider); }, this);
    body()->addWidget(body_);
}

} // namespace ravelin::sales
