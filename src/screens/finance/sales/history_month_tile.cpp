/*
 * Draws a month of takings as a tile that opens to show its days, and words the warning about
 * estimated costs. MonthTile works out the channel split when made, shows the totals and leaves
 * its body until the first opening; buildBody() then stacks a ChannelBreakdown, a
 * HistoryTableHeader and a HistoryDayRow for each day that took money. One flag, whether the split
 * covers at least one day, goes to header and rows alike, so their columns match. Amounts held as
 * pounds are turned into pence before they are printed or compared with zero. CostCaveat stands
 * apart and works from monthly income figures.
 */
#include "screens/finance/sales/history_month_tile.h"

#include "design/widgets/material_icon.h"
#include "screens/finance/sales/history_panels.h"
#include "utils/calendar_days.h"
#include "utils/money_text.h"
#include "utils/pence.h"
#include "widgets/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ravelin::sales {

// Starts in lower case because it is put in mid-sentence, after a percentage, by both
// ChannelBreakdown and costCaveatText(). By its wording a shop item sold at £14.40 is taken to
// have cost £10.00.
const QString kEstimateBasis = QStringLiteral(
    "estimated from selling prices (shop items at price ÷ 1.44, bar items by the bar pricing)");

namespace {

// Fixed rather than fitted to the text, so that the dates take the same width in the header and in
// each row, which are separate widgets with layouts of their own.
constexpr int kDateColumnWidth = 64;
constexpr int kBreakdownAmountWidth = 110;

// Named outright so that day and month names stay English whatever the system's language is. It is
// made once, on first use.
const QLocale& historyLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

// Testing the pence and not the pounds keeps a test in step with the printed figure: a fraction
// too small to make a penny counts as nothing.
qint64 penceOfPounds(double pounds) { return pence::fromPounds(pounds); }

QString poundsText(double pounds) { return money::grouped(penceOfPounds(pounds)); }

// A row of the day table: the narrow date column and equal right-aligned figures.
QHBoxLayout* historyColumns(QWidget* row)
{
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(12, 2, 12, 2);
    columns->setSpacing(6);
    return columns;
}

void addHistoryDate(QHBoxLayout* columns, QLabel* label)
{
    label->setFixedWidth(kDateColumnWidth);
    columns->addWidget(label);
}

// Each figure gets the same stretch, so the figures share the width left by the date. Only its
// position ties a figure to its heading, so the header and the rows must add their cells in the
// same order.
void addHistoryCell(QHBoxLayout* columns, QLabel* label)
{
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    columns->addWidget(label, 1);
}

QLabel* tintedCell(const QString& text, const QColor& colour, QWidget* parent)
{
    QLabel* l = historyOneLine(historyLabel(text, parent));
    historyTint(l, colour);
    return l;
}

// "-£1.20" when above 0, else blank.
QString takenText(qint64 pence) { return pence > 0 ? QStringLiteral("-") + money::grouped(pence) : QString(); }

// Zero counts as a gain here and reads "+£0.00". A negative amount gets nothing added, its sign
// being left to money::grouped().
QString signedNetText(qint64 pence) { return (pence >= 0 ? QStringLiteral("+") : QString()) + money::grouped(pence); }

// The label is also kept in the "line" property, so a line can be found by it even when no object
// name is given. The stretch between label and amount keeps the amount, and a note if there is
// one, to the right.
void addBreakdownLine(QVBoxLayout* column, QWidget* parent, const QString& label, const QString& amount,
    const QString& note = {}, std::optional<QColor> colour = std::nullopt, const char* name = nullptr)
{
    auto* line = new QWidget(parent);
    if (name)
        line->setObjectName(QLatin1String(name));
    line->setProperty("line", label);
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 1, 0, 1);
    row->addWidget(historyOneLine(historyLabel(label, line)), 0);
    row->addStretch(1);
    QLabel* shown = historyFigure(amount, line);
    shown->setObjectName(QStringLiteral("amount"));
    shown->setFixedWidth(kBreakdownAmountWidth);
    if (colour)
        historyTint(shown, *colour);
    row->addWidget(shown);
    if (!note.isEmpty()) {
        QLabel* noted = historyMuted(note, line);
        noted->setObjectName(QStringLiteral("note"));
        row->addWidget(noted);
    }
    column->addWidget(line);
}

QLabel* breakdownText(const QString& text, QWidget* parent, const char* name)
{
    QLabel* l = historySmall(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    return l;
}

} // namespace

HistoryTableHeader::HistoryTableHeader(bool channelColumns, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("historyTableHeader"));
    // The automatic fill paints with the palette's Window colour, which is why the alternate shade
    // is copied into that role below.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::AlternateBase));
    setPalette(p);
    QHBoxLayout* columns = historyColumns(this);
    auto heading = [this](const QString& text, std::optional<QColor> colour = std::nullopt) {
        QLabel* l = historyOneLine(historySmall(text, this));
        historySemiBold(l);
        if (colour)
            historyTint(l, *colour);
        return l;
    };
    addHistoryDate(columns, heading(QStringLiteral("Date")));
    addHistoryCell(columns, heading(QStringLiteral("Sales")));
    addHistoryCell(columns, heading(QStringLiteral("Refunds"), kHistoryRed));
    addHistoryCell(columns, heading(QStringLiteral("Fees"), kHistoryAmber));
    addHistoryCell(columns, heading(QStringLiteral("Capital")));
    if (channelColumns) {
        addHistoryCell(columns, heading(QStringLiteral("Cost")));
        addHistoryCell(columns, heading(QStringLiteral("Gross"), kHistoryGreen));
    }
    addHistoryCell(columns, heading(QStringLiteral("Net")));
}

// With sales of £120.00, £100.00 ex VAT, a cost of £40.00 and £10.00 of that estimated, the text
// gives all three amounts and then says that 25% of the cost is estimated. The bracket about
// estimates is left out when the estimated part is below a penny.
QString HistoryDayRow::grossToolTip(const std::optional<DailyChannelSales>& channels)
{
    if (!channels || !channels->grossProfit())
        return QStringLiteral("No cost price recorded for this day's items, so no profit can be worked out.");
    QString text = QStringLiteral("Sales of ") + poundsText(channels->totalRevenue()) + QStringLiteral(" (")
        + poundsText(channels->totalRevenueExVat()) + QStringLiteral(" ex VAT) less ") + poundsText(channels->cogs)
        + QStringLiteral(" cost of goods");
    if (penceOfPounds(channels->cogsEstimated) > 0)
        text += QStringLiteral(" (") + QString::number(estimatedCostShare(channels->cogs, channels->cogsEstimated))
            + QStringLiteral("% of the cost estimated)");
    return text + u'.';
}

// The channel record may be missing while channelColumns is true, when other days of the month
// have one. The two cells are still added, with a dash in each, or the net would slide under the
// wrong heading.
HistoryDayRow::HistoryDayRow(
    const CashFlowDay& day, const std::optional<DailyChannelSales>& channels, bool channelColumns, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("historyDayRow"));
    setProperty("day", day.date.date());
    QHBoxLayout* columns = historyColumns(this);
    QLabel* date = historyOneLine(historyMuted(historyLocale().toString(day.date.date(), QStringLiteral("ddd d")), this, false));
    addHistoryDate(columns, date);
    // Two sources make up the figure: £100.00 of sales and £25.00 of terminal payouts show as
    // £125.00. MonthTile::buildBody() tests the same sum when it decides whether the day gets a
    // row.
    QLabel* sales = tintedCell(money::grouped(day.salesPence + day.terminalPayoutsPence), kHistoryGreen, this);
    sales->setObjectName(QStringLiteral("sales"));
    addHistoryCell(columns, sales);
    QLabel* refunds = tintedCell(takenText(day.refundsPence), kHistoryRed, this);
    refunds->setObjectName(QStringLiteral("refunds"));
    addHistoryCell(columns, refunds);
    QLabel* fees = tintedCell(takenText(day.feesPence), kHistoryAmber, this);
    fees->setObjectName(QStringLiteral("fees"));
    addHistoryCell(columns, fees);
    QLabel* capital = tintedCell(takenText(day.capitalRepaymentsPence), historyMutedColour(this), this);
    capital->setObjectName(QStringLiteral("capital"));
    addHistoryCell(columns, capital);
    if (channelColumns) {
        // A record with no costed unit shows a dash, since "-£0.00" would claim that the goods
        // cost nothing.
        const bool costed = channels && channels->costedUnits >= 1;
        QLabel* cost = historyOneLine(historyLabel(
            costed ? QStringLiteral("-") + poundsText(channels->cogs) : QStringLiteral("—"), this));
        cost->setObjectName(QStringLiteral("cost"));
        addHistoryCell(columns, cost);
        // No profit is a different case from a profit of zero: the first shows a dash, the second
        // £0.00 in green.
        const std::optional<double> gross = channels ? channels->grossProfit() : std::nullopt;
        QLabel* grossShown = gross ? tintedCell(poundsText(*gross), penceOfPounds(*gross) >= 0 ? kHistoryGreen : kHistoryRed, this)
                                   : historyOneLine(historyLabel(QStringLiteral("—"), this));
        grossShown->setObjectName(QStringLiteral("gross"));
        grossShown->setToolTip(ui::plainToolTip(grossToolTip(channels)));
        addHistoryCell(columns, grossShown);
    }
    // The net comes from the cash flow day alone. The channel record is not passed in, so the cost
    // and gross cells beside it do not feed it.
    QLabel* net = historyOneLine(historyLabel(money::grouped(day.netPence()), this));
    net->setObjectName(QStringLiteral("net"));
    historySemiBold(net);
    addHistoryCell(columns, net);
}

// The four main channels are listed even at £0.00, while untagged and unknown sales get a line
// only from a penny upwards.
ChannelBreakdown::ChannelBreakdown(const DailyChannelSales& sales, int days, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("channelBreakdown"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, p.color(QPalette::AlternateBase));
    setPalette(p);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    column->addWidget(ui::boldPlainLabel(QStringLiteral("By channel"), this));
    const QColor primary = palette().color(QPalette::Highlight);
    addBreakdownLine(column, this, QStringLiteral("Online store"), poundsText(sales.online));
    // These sales are already inside the Shopify till amount, so they are given as a note to it
    // and not as a line of their own.
    const qint64 customPence = penceOfPounds(sales.customSaleRevenue);
    addBreakdownLine(column, this, QStringLiteral("Shopify till"), poundsText(sales.shopifyPos),
        customPence > 0 ? QStringLiteral("incl. ") + money::grouped(customPence) + QStringLiteral(" hand-rung custom sales")
                        : QString());
    addBreakdownLine(column, this, QStringLiteral("Bar tab (Stripe)"), poundsText(sales.barTab), {}, primary);
    addBreakdownLine(column, this, QStringLiteral("Till (Stripe)"), poundsText(sales.posSale), {}, primary);
    if (penceOfPounds(sales.appOther) > 0)
        addBreakdownLine(column, this, QStringLiteral("Untagged app sales"), poundsText(sales.appOther),
            QStringLiteral("no bar-tab/pos-sale tag"));
    if (penceOfPounds(sales.unknown) > 0)
        addBreakdownLine(column, this, QStringLiteral("Channel unknown"), poundsText(sales.unknown),
            QStringLiteral("could not be determined"));
    // Above half a penny: at least one whole penny once rounded.
    const qint64 barTook = penceOfPounds(sales.barTab + sales.customSaleRevenue);
    // Tabs of £80.00 and hand-rung sales of £20.00 give £100.00 here. Both parts already stand in
    // the lines above, so this line must stay out of any total of the channels. The pounds are
    // added before rounding, so two fractions of a penny can together make one.
    if (barTook > 0) {
        column->addSpacing(6);
        addBreakdownLine(column, this, QStringLiteral("Bar took"), money::grouped(barTook),
            QStringLiteral("tabs + hand-rung sales — already counted above, not extra"), std::nullopt, "barTook");
    }
    column->addSpacing(6);
    // The same test as for the cost cell of a day row, so the breakdown and the table agree on
    // when a cost is known.
    if (sales.costedUnits < 1) {
        column->addWidget(breakdownText(QStringLiteral("No cost prices available for these days, so no profit figure "
                                                       "is shown. Showing one would mean claiming a 100% margin."),
            this, "noProfit"));
    } else {
        // With £10.00 of a £40.00 cost estimated the note opens with "25%" and goes on with the
        // shared wording; with less than a penny estimated it says the prices were recorded.
        const QString costNote = penceOfPounds(sales.cogsEstimated) <= 0
            ? QStringLiteral("from recorded cost prices")
            : QString::number(estimatedCostShare(sales.cogs, sales.cogsEstimated)) + QStringLiteral("% ") + kEstimateBasis;
        addBreakdownLine(column, this, QStringLiteral("Cost of goods"), poundsText(sales.cogs), costNote, std::nullopt,
            "costOfGoods");
        const double gross = sales.grossProfit().value_or(0);
        QString grossNote;
        // The margin is optional in its own right and is left out of the note when it cannot be
        // given. It is rounded to a whole number: 39.6 reads "40% margin".
        if (const std::optional<double> margin = sales.grossMarginPercent())
            grossNote = QString::number(std::lround(*margin)) + QStringLiteral("% margin");
        if (sales.uncostedUnits >= 1)
            grossNote += QStringLiteral(" — ") + QString::number(sales.uncostedUnits)
                + QStringLiteral(" item(s) could not be priced, so this is optimistic");
        addBreakdownLine(column, this, QStringLiteral("Gross profit"), poundsText(gross), grossNote,
            penceOfPounds(gross) >= 0 ? kHistoryGreen : kHistoryRed, "grossProfit");
    }
    // Stands outside the cost branch, so it is shown whether or not a profit could be worked out.
    if (sales.appZeroedUnits > 0)
        column->addWidget(breakdownText(QString::number(sales.appZeroedUnits)
                + QStringLiteral(" units sold on £0.00 bar-tab orders — stock came off here, the money was rung up "
                                 "separately on the till. £0 revenue on these is expected, not missing."),
            this, "zeroedUnits"));
    if (days > 0)
        column->addWidget(breakdownText(
            QStringLiteral("Split covers ") + QString::number(days) + QStringLiteral(" day(s) of this month."), this,
            "splitDays"));
}

// The group is moved into group_ before the body runs, so everything below must read group_ and
// not the emptied parameter.
MonthTile::MonthTile(HistoryMonthGroup group, const QMap<QDateTime, DailyChannelSales>& channels, QWidget* parent)
    : QFrame(parent), group_(std::move(group))
{
    setObjectName(QStringLiteral("monthTile"));
    setProperty("month", CalendarDays::monthText(group_.month));
    split_ = monthChannelSplit(group_, channels);
    // Without a covered day the map stays empty, and buildBody() leaves out both the breakdown and
    // the channel columns.
    if (split_.days > 0)
        channels_ = channels;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("monthHeader"));
    header_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 8, 12, 8);
    auto* titles = new QVBoxLayout;
    QLabel* title
        = historyOneLine(historyLabel(historyLocale().toString(group_.month.date(), QStringLiteral("MMMM yyyy")), header_));
    title->setObjectName(QStringLiteral("monthTitle"));
    historySemiBold(title);
    titles->addWidget(title);
    // Sales are always given, the other parts only when above zero. A month with £500.00 of sales,
    // £8.00 of fees and nothing else reads "£500.00 sales  ·  £8.00 fees".
    QString subtitle = money::grouped(group_.totalSalesPence) + QStringLiteral(" sales");
    if (group_.totalRefundsPence > 0)
        subtitle += QStringLiteral("  ·  -") + money::grouped(group_.totalRefundsPence) + QStringLiteral(" refunds");
    if (group_.totalFeesPence > 0)
        subtitle += QStringLiteral("  ·  ") + money::grouped(group_.totalFeesPence) + QStringLiteral(" fees");
    if (group_.totalCapitalPence > 0)
        subtitle += QStringLiteral("  ·  ") + money::grouped(group_.totalCapitalPence) + QStringLiteral(" capital");
    QLabel* sub = historyOneLine(historyMuted(subtitle, header_));
    sub->setObjectName(QStringLiteral("monthSubtitle"));
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    QLabel* net = historyOneLine(historyLabel(signedNetText(group_.netPence), header_));
    net->setObjectName(QStringLiteral("monthNet"));
    historySemiBold(net);
    historyTint(net, group_.netPence >= 0 ? kHistoryDarkGreen : kHistoryDarkRed);
    row->addWidget(net);
    arrow_ = new QLabel(header_);
    arrow_->setPixmap(ui::materialPixmap(QStringLiteral("expand_more"), 20, historyMutedColour(this), devicePixelRatioF()));
    row->addWidget(arrow_);
    column->addWidget(header_);
}

// The header has no handler of its own, so its clicks come up to the tile. Its geometry and the
// event's position are both in the tile's coordinates, which lets the test tell the header from
// the body: a click among the day rows does not close the month.
void MonthTile::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && header_->geometry().contains(event->position().toPoint()))
        setExpanded(!expanded_);
    QFrame::mouseReleaseEvent(event);
}

// The body is built on the first opening and afterwards only hidden or shown, so months that stay
// closed never make their day rows.
void MonthTile::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    expanded_ = expanded;
    // Has to come before the visibility is set below, as there is no body to show until then.
    if (expanded && !body_)
        buildBody();
    if (body_)
        body_->setVisible(expanded);
    arrow_->setPixmap(ui::materialPixmap(
        expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"), 20, historyMutedColour(this), devicePixelRatioF()));
}

// Must run once per tile. The check for an existing body is in setExpanded(); a second call here
// would add another body below the first.
void MonthTile::buildBody()
{
    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("monthBody"));
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 8);
    column->setSpacing(0);
    const bool channelColumns = split_.days > 0;
    if (channelColumns)
        column->addWidget(new ChannelBreakdown(split_.sales, split_.days, body_));
    column->addWidget(new HistoryTableHeader(channelColumns, body_));
    // The list holds plain pointers to records it does not own. They are used only within this
    // function, and each row is given a copy of its record.
    const QList<QPair<QDate, const DailyChannelSales*>> records = monthChannelRecords(group_.month, channels_);
    for (const CashFlowDay& day : group_.days) {
        // A day with no takings gets no row, even if it has a refund or a fee. The header's totals
        // are read from the group and not added up from these rows.
        if (day.salesPence + day.terminalPayoutsPence <= 0)
            continue;
        const DailyChannelSales* found = channelRecordOf(records, day.date.date());
        column->addWidget(new HistoryDayRow(
            day, found ? std::optional<DailyChannelSales>(*found) : std::nullopt, channelColumns, body_));
    }
    // The cast is unchecked and relies on the constructor having given the tile a QVBoxLayout.
    // Change the two together.
    static_cast<QVBoxLayout*>(layout())->addWidget(body_);
}

// Adds up all the months before taking the share, so big months weigh more: £10.00 estimated of
// £100.00 and £270.00 of £300.00 give 70%, not the 50% that the mean of the two shares would be.
// Gives nothing when neither sentence applies, as with an empty list.
std::optional<QString> costCaveatText(const QList<MonthlyIncome>& months)
{
    qint64 cogs = 0;
    qint64 estimated = 0;
    qint64 costed = 0;
    qint64 uncosted = 0;
    for (const MonthlyIncome& month : months) {
        cogs += month.cogsPence;
        estimated += month.cogsEstimatedPence;
        costed += month.costedUnits;
        uncosted += month.uncostedUnits;
    }
    QStringList sentences;
    // The test for zero avoids a division by zero when no cost is known.
    const double share = cogs > 0 ? double(estimated) / double(cogs) * 100 : 0;
    // Anything above a half rounds to at least 1, so the sentence never speaks of 0%.
    if (share > 0.5)
        sentences.append(QString::number(std::lround(share))
            + QStringLiteral("% of the cost of goods is ") + kEstimateBasis
            + QStringLiteral(", because those items have no cost price recorded in Shopify"));
    // The total counts both kinds: 12 unpriced and 288 priced units read "12 of 300".
    if (uncosted > 0)
        sentences.append(QString::number(uncosted) + QStringLiteral(" of ") + QString::number(costed + uncosted)
            + QStringLiteral(" items sold could not be priced at all (hand-rung sales with no product behind them), so "
                             "the real cost is higher and the profit shown is optimistic"));
    if (sentences.isEmpty())
        return std::nullopt;
    return sentences.join(QStringLiteral(". ")) + u'.';
}

// With nothing to warn about the widget is left without a layout or children, but it still exists
// for the caller to place.
CostCaveat::CostCaveat(const QList<MonthlyIncome>& months, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("costCaveat"));
    const std::optional<QString> text = costCaveatText(months);
    if (!text)
        return;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 0);
    auto* icon = new QLabel(this);
    icon->setPixmap(ui::materialPixmap(QStringLiteral("info_outline"), 16, kHistoryAmber, devicePixelRatioF()));
    // Held to the top so that the icon stays beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* shown = historyMuted(*text, this);
    shown->setObjectName(QStringLiteral("caveatText"));
    shown->setWordWrap(true);
    row->addWidget(shown, 1);
}

} // namespace ravelin::sales
