/*
 * Draws a collapsible section that compares shop and online takings for the seven weekdays, as
 * pairs of bars with an optional table by season. The section follows its providers and, on a
 * change, rebuilds its body from one snapshot of their values. That snapshot goes to a body
 * widget, which shows a loading line until the range and the shop and online figures are there,
 * then a range line, a best-day line and the chart. Amounts stay in pence, as averages per day,
 * until they become text. The widgets below the section hold no link to the providers: new data
 * means new widgets.
 */
#include "screens/finance/sales/day_of_week_section.h"

#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "providers/sales/dow_providers.h"
#include "screens/finance/sales/history_panels.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/flow_layout.h"
#include "widgets/plain_label.h"
#include "widgets/provider_follow.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::sales {

namespace {

QString dowPounds(double pence) { return money::wholePounds(pence::rounded(pence)); }

// Scales an average to pixels, with scalePence drawn at kTallest; scalePence must be above zero.
// Against a scale of 40000, an average of 10000 gets a quarter of kTallest, while an average of 1
// rounds to 0 and is raised to 2, so that small sales still show.
int dowBarHeight(double averagePence, double scalePence)
{
    // Returning here keeps a weekday without takings, or with a negative average, clear of the 2
    // pixel minimum below, so it draws no bar.
    if (averagePence <= 0)
        return 0;
    return std::clamp(int(std::lround(averagePence / scalePence * DowBars::kTallest)), 2, DowBars::kTallest);
}

// Builds a tip of three lines. Five days, one of them without sales, end as "over 5 days (1 with
// no sales)"; the bracket is left out when no day was empty.
QString dowBarTip(const DowStat& stat)
{
    QString tip = weekdayName(stat.weekday) + QStringLiteral("\n") + dowPounds(stat.averagePence())
        + QStringLiteral(" average\nover ") + QString::number(stat.days)
        + (stat.days == 1 ? QStringLiteral(" day") : QStringLiteral(" days"));
    if (stat.zeroDays >= 1)
        tip += QStringLiteral(" (%1 with no sales)").arg(stat.zeroDays);
    return tip;
}

// The theme's secondary colour, which the online bars take.
QColor dowOnlineColour(const QWidget* widget) { return widget->palette().color(QPalette::Link); }

QLabel* dowCell(const QString& text, QWidget* parent)
{
    // Wrapping is off so that a cell asks for its full text width; the table then grows sideways
    // and is scrolled instead of breaking a figure over two lines.
    QLabel* cell = historySmall(text, parent);
    cell->setWordWrap(false);
    cell->setContentsMargins(6, 3, 6, 3);
    cell->setStyleSheet(QStringLiteral("border: 0.5px solid palette(mid);"));
    return cell;
}

} // namespace

// Both heights are worked out once, from the same scale, so the two bars can be compared with each
// other and with the other weekdays. The fixed size is what tipAt and paintEvent measure against.
DowBars::DowBars(const DowStat& shop, const DowStat& online, double scalePence, QWidget* parent)
    : QWidget(parent)
    , shop_(shop)
    , online_(online)
    , shopHeight_(dowBarHeight(shop.averagePence(), scalePence))
    , onlineHeight_(dowBarHeight(online.averagePence(), scalePence))
{
    setObjectName(QStringLiteral("dowBars"));
    setFixedSize(2 * kBarWidth + kBetween, kTallest);
}

// Matches the point to a bar's whole column, not to its painted part, so a short or missing bar
// still gives its figures. The ranges leave out their upper edge, and the gap between the bars
// gives an empty string.
QString DowBars::tipAt(const QPoint& point) const
{
    if (point.y() < 0 || point.y() >= kTallest)
        return {};
    if (point.x() >= 0 && point.x() < kBarWidth)
        return dowBarTip(shop_);
    if (point.x() >= kBarWidth + kBetween && point.x() < 2 * kBarWidth + kBetween)
        return dowBarTip(online_);
    return {};
}

void DowBars::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Widget y runs downwards, so each bar starts at kTallest less its height and both stand on
    // the bottom edge.
    paintTopRoundedBar(painter, QRectF(0, kTallest - shopHeight_, kBarWidth, shopHeight_), 2,
        palette().color(QPalette::Highlight), Qt::NoPen);
    paintTopRoundedBar(painter, QRectF(kBarWidth + kBetween, kTallest - onlineHeight_, kBarWidth, onlineHeight_), 2,
        dowOnlineColour(this), Qt::NoPen);
}

bool DowBars::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // Tips are chosen by position because the two bars share one widget. Over the gap the tip
        // is hidden, otherwise the last bar's text could stay up.
        if (const QString tip = tipAt(help->pos()); !tip.isEmpty())
            QToolTip::showText(help->globalPos(), ui::plainToolTip(tip), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

// Both breakdowns need at least seven stats in weekday order: entry i is labelled as weekday i +
// 1, while its tooltip names the weekday stored in the stat, so the two must agree.
SalesByDowChart::SalesByDowChart(const DowBreakdown& shop, const DowBreakdown& online,
    const std::optional<QList<SeasonalDowRow>>& seasonal, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("salesByDowChart"));
    // The scale is the largest average of both channels together, so the tallest bar of the whole
    // chart fills kTallest.
    double scale = 0;
    for (const DowBreakdown* breakdown : {&shop, &online})
        for (const DowStat& stat : breakdown->stats)
            scale = std::max(scale, stat.averagePence());
    // With no average above zero each bar already gets height 0; the 1 keeps the scale a valid
    // divisor.
    if (scale <= 0)
        scale = 1;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* legend = new QWidget(this);
    auto* flow = new ui::FlowLayout(legend, 14);
    flow->addWidget(historySwatch(palette().color(QPalette::Highlight), QStringLiteral("Shop"), legend));
    flow->addWidget(historySwatch(dowOnlineColour(this), QStringLiteral("Online"), legend));
    flow->addWidget(historyMuted(QStringLiteral("average per day"), legend));
    column->addWidget(legend);
    column->addSpacing(10);

    auto* days = new QWidget(this);
    auto* row = new QHBoxLayout(days);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QColor error = design::errorColour(palette());
    for (int i = 0; i < 7; ++i) {
        const DowStat& shopStat = shop.stats.at(i);
        const DowStat& onlineStat = online.stats.at(i);
        auto* group = new QWidget(days);
        group->setObjectName(QStringLiteral("dowDay"));
        auto* stack = new QVBoxLayout(group);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        // The shop's day count decides for the whole group: without shop days the total is a dash,
        // even if online has an average. Otherwise the two averages are added in pence and rounded
        // once, as the sum.
        QLabel* combined = shopStat.days == 0
            ? historyMuted(QStringLiteral("\u2014"), group)
            : ui::boldPlainLabel(dowPounds(shopStat.averagePence() + onlineStat.averagePence()), group);
        combined->setObjectName(QStringLiteral("dowCombined"));
        combined->setWordWrap(false);
        stack->addWidget(combined, 0, Qt::AlignHCenter);
        stack->addSpacing(3);
        auto* bars = new DowBars(shopStat, onlineStat, scale, group);
        bars_.append(bars);
        stack->addWidget(bars, 0, Qt::AlignHCenter);
        stack->addSpacing(4);
        stack->addWidget(historySmall(weekdayShortName(i + 1), group), 0, Qt::AlignHCenter);
        QLabel* count = nullptr;
        // The count under the bars is the shop's. None reads "no data", 1 to 3 are marked as a
        // thin sample, such as a warning sign with "3d" in the error colour, and from 4 the count
        // is muted.
        if (shopStat.days == 0) {
            count = historyMuted(QStringLiteral("no data"), group);
        } else if (shopStat.days < 4) {
            count = historySmall(QStringLiteral("\u26a0 %1d").arg(shopStat.days), group);
            historyTint(count, error);
        } else {
            count = historyMuted(QStringLiteral("%1d").arg(shopStat.days), group);
        }
        count->setObjectName(QStringLiteral("dowDays"));
        count->setWordWrap(false);
        stack->addWidget(count, 0, Qt::AlignHCenter);
        row->addWidget(group);
    }
    // The stretch takes up spare width, so the weekday groups stay together on the left in a wide
    // window.
    row->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(days);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Measured after the groups are added, since the size hint depends on them. Vertical scrolling
    // is off, so content taller than this height would be cut off.
    scroll->setFixedHeight(days->sizeHint().height() + 14);
    column->addWidget(scroll);
    // No value means no seasonal part, whereas an empty list still reaches seasonalTable, which
    // answers with its "not enough history" line.
    if (seasonal) {
        column->addSpacing(14);
        column->addWidget(seasonalTable(*seasonal));
    }
}

// Picks the columns first, then fills one row per weekday. A season gets a column, in kSeasons
// order, if at least one row has an average for it; if none has, a single line of text is returned
// in place of the table.
QWidget* SalesByDowChart::seasonalTable(const QList<SeasonalDowRow>& rows)
{
    QList<Season> shown;
    for (Season season : kSeasons) {
        if (std::any_of(rows.cbegin(), rows.cend(), [season](const SeasonalDowRow& r) { return r.averagesPence.contains(season); }))
            shown.append(season);
    }
    if (shown.isEmpty()) {
        QLabel* none = historyMuted(QStringLiteral("Not enough history for a seasonal comparison yet."), this);
        none->setObjectName(QStringLiteral("seasonalNone"));
        return none;
    }
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("seasonalComparison"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("Seasonal comparison"), box));
    column->addSpacing(2);
    column->addWidget(historyMuted(
        QStringLiteral("The same weekday in each season, so a strong day can be told apart from a strong season."), box));
    column->addSpacing(6);
    auto* table = new QWidget(box);
    table->setObjectName(QStringLiteral("seasonalTable"));
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The uplift compares festive with rest, so its column exists only when both seasons have one.
    // The header and the rows below both test this flag and must stay in step.
    const bool uplift = shown.contains(Season::festive) && shown.contains(Season::rest);
    QStringList header{QStringLiteral("Day")};
    for (Season season : shown)
        header.append(seasonLabel(season));
    if (uplift)
        header.append(QStringLiteral("Festive uplift"));
    for (qsizetype c = 0; c < header.size(); ++c) {
        QLabel* cell = dowCell(header.at(c), table);
        QFont bold = cell->font();
        bold.setBold(true);
        cell->setFont(bold);
        cell->setAutoFillBackground(true);
        QPalette tint = cell->palette();
        tint.setColor(QPalette::Window, tint.color(QPalette::Midlight));
        cell->setPalette(tint);
        grid->addWidget(cell, 0, int(c));
    }
    const QColor muted = historyMutedColour(this);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const SeasonalDowRow& row = rows.at(r);
        grid->addWidget(dowCell(weekdayShortName(row.weekday), table), int(r + 1), 0);
        // Counts on from the weekday column; after the seasons it points at the uplift column.
        int c = 1;
        for (Season season : shown) {
            // A season missing from the row shows a dash, while a stored average of 0 is printed
            // as an amount.
            const auto found = row.averagesPence.constFind(season);
            QLabel* cell = dowCell(found == row.averagesPence.cend() ? QStringLiteral("\u2014") : dowPounds(*found), table);
            if (found == row.averagesPence.cend())
                historyTint(cell, muted);
            grid->addWidget(cell, int(r + 1), c++);
        }
        if (uplift) {
            const auto festive = row.averagesPence.constFind(Season::festive);
            const auto rest = row.averagesPence.constFind(Season::rest);
            // Both averages must be present and rest above zero, which also rules out a division
            // by zero. Festive 30000 over rest 20000 gives 1.5, just enough for the highlight
            // below; the test uses the unrounded ratio, so 1.49 stays plain.
            const bool known = festive != row.averagesPence.cend() && rest != row.averagesPence.cend() && *rest > 0;
            const double ratio = known ? *festive / *rest : 0;
            QLabel* cell = dowCell(known ? money::fixed(ratio, 1) + QStringLiteral("\u00d7") : QStringLiteral("\u2014"), table);
            cell->setObjectName(QStringLiteral("festiveUplift"));
            if (known && ratio >= 1.5) {
                QFont bold = cell->font();
                bold.setBold(true);
                cell->setFont(bold);
                historyTint(cell, palette().color(QPalette::Highlight));
            }
            grid->addWidget(cell, int(r + 1), c);
        }
    }
    auto* scroll = new QScrollArea(box);
    scroll->setFrameShape(QFrame::NoFrame);
    // The table is not made resizable, so it takes its size hint here and keeps that size; the
    // grid has to be filled before this call.
    scroll->setWidget(table);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(table->sizeHint().height() + 14);
    column->addWidget(scroll);
    return box;
}

// The caution appears for up to 3 days, the same limit as the "under 4" tests that colour this
// line in DowBody and the counts in the chart; change them together.
QString bestDayLine(DowChannel channel, const DowStat& best)
{
    QString line = QStringLiteral("Best ") + dowChannelLabel(channel).toLower() + QStringLiteral(" day: ") + weekdayName(best.weekday);
    if (best.days <= 3)
        line += QStringLiteral(" (only %1 so far \u2014 treat with caution)").arg(best.days);
    return line;
}

// The dates use a fixed British English locale, so the month names don't follow the system
// language. The shares are added only when they are known.
QString dowRangeLine(const DowRange& range, const std::optional<ChannelShares>& shares)
{
    const QString format = QStringLiteral("d MMM yyyy");
    const QLocale english(QLocale::English, QLocale::UnitedKingdom);
    QString line = english.toString(range.from.date(), format) + QStringLiteral(" \u2013 ") + english.toString(range.to.date(), format);
    if (shares)
        line += QStringLiteral("  \u00b7  shop %1% / online %2%").arg(sharePercent(shares->shopShare)).arg(sharePercent(shares->onlineShare));
    return line;
}

DowBody::DowBody(const DowView& view, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dowBody"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // These two values are required, and chart_ is not set on this path. The other optional values
    // only drop their own part of the body when absent.
    if (!view.shopVsOnline || !view.range) {
        column->addWidget(historyLoading(QStringLiteral("Reading sales by channel\u2026"), this));
        return;
    }
    QLabel* range = historyMuted(dowRangeLine(*view.range, view.shares), this);
    range->setObjectName(QStringLiteral("dowRangeLine"));
    column->addWidget(range);
    // The line is skipped both when there is no breakdown yet and when the breakdown has no best
    // day.
    if (const std::optional<DowStat> best = view.breakdown ? view.breakdown->bestDay() : std::nullopt) {
        column->addSpacing(2);
        QLabel* line = historySmall(bestDayLine(view.channel, *best), this);
        line->setObjectName(QStringLiteral("dowBestDay"));
        historyTint(line, best->days < 4 ? design::errorColour(palette()) : historyMutedColour(this));
        column->addWidget(line);
    }
    // The table needs the overlay switched on and the seasonal figures present; with the switch
    // off, figures already loaded are held back here.
    column->addSpacing(8);
    chart_ = new SalesByDowChart(view.shopVsOnline->shop, view.shopVsOnline->online,
        view.seasonalOverlay ? view.seasonal : std::nullopt, this);
    column->addWidget(chart_);
}

DayOfWeekSection::DayOfWeekSection(state::ProviderContainer& container, QWidget* parent)
    : HistorySection(QStringLiteral("calendar_view_week"), QStringLiteral("By day of the week"), false, parent)
    , container_(container)
{
    setObjectName(QStringLiteral("dayOfWeekSection"));
    // The changed value is ignored because redraw() reads everything afresh. Provider changes go
    // through redrawSoon(), while opening or closing the section redraws at once.
    const auto soon = [this](const auto&) { redrawSoon(); };
    connect(this, &HistorySection::openChanged, this, [this] { redraw(); });
    ui::follow(this, container_, dowWindowProvider, soon, ui::Now::No);
    ui::follow(this, container_, dowChannelProvider, soon, ui::Now::No);
    ui::follow(this, container_, dowSeasonalOverlayProvider, soon, ui::Now::No);
    ui::follow(this, container_, dowShopVsOnlineProvider, soon, ui::Now::No);
    ui::follow(this, container_, dowBreakdownProvider, soon, ui::Now::No);
    ui::follow(this, container_, dowSeasonalProvider, soon, ui::Now::No);
    ui::follow(this, container_, dowChannelSharesProvider, soon, ui::Now::No);
    ui::follow(this, container_, dowRangeProvider, soon, ui::Now::No);
    // Draws the first state, as the calls above only arrange for later changes.
    redraw();
}

// Rebuilds the section from the providers' present values. The note with the window's label is set
// before the open check, so it stays right while the section is closed; the other providers are
// read only when it is open.
void DayOfWeekSection::redraw()
{
    const DowWindow window = container_.read(dowWindowProvider);
    setNote(dowWindowLabel(window));
    clearBody();
    // Cleared along with the body, so body_ doesn't go on pointing at the previous one; it stays
    // null while the section is closed.
    body_ = nullptr;
    if (!isOpen())
        return;
    // The values are matched by position, so their order here must follow DowView: channel,
    // overlay, range, shop and online, breakdown, shares, seasonal.
    const DowView view{container_.read(dowChannelProvider), container_.read(dowSeasonalOverlayProvider),
        container_.read(dowRangeProvider), container_.read(dowShopVsOnlineProvider), container_.read(dowBreakdownProvider),
        container_.read(dowChannelSharesProvider), container_.read(dowSeasonalProvider)};
    auto* controls = new QWidget(this);
    controls->setObjectName(QStringLiteral("dowControls"));
    auto* flow = new ui::FlowLayout(controls, 6);
    addChoiceChips(flow, container_, dowWindowProvider, kDowWindows, &dowWindowLabel, window);
    addChoiceChips(flow, container_, dowChannelProvider, kDowChannels, &dowChannelLabel, view.channel);
    addSwitchChip(flow, container_, dowSeasonalOverlayProvider, QStringLiteral("Seasonal overlay"), view.seasonalOverlay);
    body()->addWidget(controls);
    body()->addSpacing(10);
    body_ = new DowBody(view, this);
    body()->addWidget(body_);
}

} // namespace ravelin::sales
