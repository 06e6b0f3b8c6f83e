/*
 * Drives the sales history tabs and the income-by-month panel as live widgets, and checks the
 * words, figures and rows they end up showing. Each test feeds hand-made records through
 * present(), lets the event loop run where the drawing is spread over time, then finds labels and
 * rows by object name or type. Small builders make the records, and two fixtures hold a shown
 * widget with helpers that read it back. Money comes in two units: fields ending in Pence are
 * whole pence, while the channel records and Stripe takings are in pounds.
 */
#include "screens/finance/sales/card_takings_tabs.h"
#include "screens/finance/sales/history_list.h"
#include "screens/finance/sales/history_panels.h"
#include "screens/finance/sales/history_month_tile.h"
#include "screens/finance/sales/income_by_month_model.h"
#include "screens/finance/sales/income_by_month_summary.h"
#include "screens/finance/sales/shopify_tab.h"

#include "support/wait.h"

#include <QLabel>
#include <QTableView>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::sales;

namespace {

// The visible texts under a widget, in order.
QStringList shownTexts(const QWidget* root)
{
    // isVisibleTo() asks whether a label would show if root did, so a label hidden itself, or
    // inside a hidden child, is left out even when root is not on screen. Empty labels are skipped
    // too, so blank cells leave no gap in the expected lists. The root must not be null.
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            out.append(label->text());
    }
    return out;
}

// Searches the whole tree below root by object name and gives null when there is no such label.
// Tests that expect a label to be missing, or present, compare the result with nullptr; those that
// read its text need it to exist.
QLabel* namedLabel(const QWidget* root, const char* name)
{
    return root->findChild<QLabel*>(QLatin1String(name));
}

// Reads the colour from the label's "tint" property, not from its palette. A null label gives an
// empty string, so a comparison with a colour name fails instead of crashing.
QString tintOf(const QLabel* label) { return label ? label->property("tint").toString() : QString(); }

// Midnight in 2025. Cash-flow days and channel records are both dated through this, so that the
// record for 4 March finds the row for 4 March.
QDateTime tabDay(int month, int day) { return QDateTime(QDate(2025, month, day), QTime(0, 0)); }

// Amounts are in pence: 12000 is £120.00. Refunds and capital repayments keep their defaults, and
// a test that needs them sets them on the result.
CashFlowDay cashDay(int month, int day, qint64 sales, qint64 fees = 0)
{
    CashFlowDay d;
    d.date = tabDay(month, day);
    d.salesPence = sales;
    d.feesPence = fees;
    return d;
}

struct ShopifyTabView : ::testing::Test {
    // Shown, so that what each drawing adds must show by itself.
    ShopifyTabView() { tab.show(); }

    // The callback touches retried, which is declared after tab and so set to 0 after it. That
    // holds as long as the callback runs on a later click and not while the tab is being
    // constructed.
    ShopifyTab tab{[this] { ++retried; }};
    int retried = 0;

    // Draws the days under a loaded, non-empty history and opens the month tiles. Opening matters
    // because a tile builds its day rows at that point, so a search for rows in a closed tile
    // would find none. The loop reaches the tiles that exist when present() returns; a test with
    // many months has to wait for the rest itself.
    void show(const QList<CashFlowDay>& days, state::AsyncValue<ChannelHistory> channels = state::AsyncValue<ChannelHistory>::data({}))
    {
        tab.present(state::AsyncValue<SalesHistory>::data({{tabDay(1, 1), 1}}), channels, days);
        for (MonthTile* tile : tab.monthTiles())
            tile->setExpanded(true);
    }
    QWidget* content() const { return tab.list()->content(); }
};

} // namespace

// Each call passes a state of the sales history that should replace the months with a message. The
// first two also pass a cash-flow day, so the message has to win over data that could be drawn.
TEST_F(ShopifyTabView, TheHistorysStatesComeBeforeAnyMonth)
{
    tab.present(state::AsyncValue<SalesHistory>::loading(), {}, {cashDay(3, 1, 100)});
    EXPECT_TRUE(shownTexts(content()).contains("Loading sales history…"));
    tab.present(state::AsyncValue<SalesHistory>::error("offline"), {}, {cashDay(3, 1, 100)});
    EXPECT_TRUE(shownTexts(content()).contains("Failed to load sales history: offline"));
    content()->findChild<QAbstractButton*>("retry")->click();
    EXPECT_EQ(retried, 1);
    tab.present(state::AsyncValue<SalesHistory>::data({}), state::AsyncValue<ChannelHistory>::data({}), {});
    EXPECT_TRUE(shownTexts(content()).contains("No sales history available yet."));
}

TEST_F(ShopifyTabView, ThreeYearsOfMonthsArriveNewestFirstAndAnOpenedMonthStaysOpen)
{
    QList<CashFlowDay> days;
    for (int back = 0; back < 36; ++back) {
        CashFlowDay day;
        day.date = QDateTime(QDate(2025, 6, 1).addMonths(-back), QTime(0, 0));
        day.salesPence = 100 + back;
        // Prepending puts the oldest month, July 2022, first and June 2025 last. The tiles are
        // expected the other way round, so the tab cannot pass by keeping the input order.
        days.prepend(day);
    }
    const auto months = [&] {
        QStringList keys;
        for (const MonthTile* tile : tab.monthTiles())
            keys.append(tile->property("month").toString());
        return keys;
    };
    QStringList expected;
    for (int back = 0; back < 36; ++back)
        expected.append(QDate(2025, 6, 1).addMonths(-back).toString("yyyy-MM"));
    // The second round presents the same days again. It proves that a redraw neither repeats
    // months nor closes the one opened in the first round.
    for (int drawing = 0; drawing < 2; ++drawing) {
        SCOPED_TRACE(drawing);
        tab.present(state::AsyncValue<SalesHistory>::data({{tabDay(1, 1), 1}}), state::AsyncValue<ChannelHistory>::data({}), days);
        // Stops the test here if nothing was drawn, since first() and last() below need a
        // non-empty list.
        ASSERT_FALSE(tab.monthTiles().isEmpty());
        EXPECT_EQ(months().first(), "2025-06") << "the newest month is there at once";
        ASSERT_TRUE(test::processUntil([&] { return tab.monthTiles().size() == 36; }));
        // The condition is never true, so this runs the event loop for the full wait. A late extra
        // tile would turn up here, after the count has already reached 36, and break the
        // comparison below.
        test::processUntil([] { return false; }, 50);
        EXPECT_EQ(months(), expected) << "each month once, newest first";
        // The gap and stretch still end the list, after the last month.
        auto* column = static_cast<QLayout*>(content()->layout());
        // The gap and the stretch take the last two places, count - 1 and count - 2, which leaves
        // count - 3 for the oldest month.
        EXPECT_EQ(column->itemAt(column->count() - 3)->widget(), tab.monthTiles().last());
        const MonthTile* oldest = tab.monthTiles().last();
        if (drawing == 0)
            tab.monthTiles().last()->setExpanded(true);
        else
            EXPECT_TRUE(oldest->isExpanded());
    }
}

TEST_F(ShopifyTabView, AMonthOfNoSalesAndNoChannelRecordKeepsItsTotalsHeaderAndNoRows)
{
    CashFlowDay zero = cashDay(3, 2, 0);
    show({zero, cashDay(3, 1, 0)});
    ASSERT_EQ(tab.monthTiles().size(), 1);
    const MonthTile* tile = tab.monthTiles().first();
    EXPECT_EQ(namedLabel(tile, "monthTitle")->text(), "March 2025");
    // Refunds, fees and capital of 0 leave the subtitle; a net of 0 shows "+" in green.
    EXPECT_EQ(namedLabel(tile, "monthSubtitle")->text(), "£0.00 sales");
    EXPECT_EQ(namedLabel(tile, "monthNet")->text(), "+£0.00");
    EXPECT_EQ(tintOf(namedLabel(tile, "monthNet")), kHistoryDarkGreen.name());
    EXPECT_NE(tile->findChild<HistoryTableHeader*>(), nullptr);
    EXPECT_TRUE(tile->findChildren<HistoryDayRow*>().isEmpty());
    const QStringList texts = shownTexts(tile);
    EXPECT_FALSE(texts.contains("Cost"));
    EXPECT_FALSE(texts.contains("Gross"));
    EXPECT_EQ(tile->findChild<ChannelBreakdown*>(), nullptr);
}

TEST_F(ShopifyTabView, DayRowsAndTheBreakdownReadTheChannelRecords)
{
    // The day's figures in pence. Its net is 12000 - 500 - 180 - 1200 = 10120, the £101.20
    // expected in the last cell; the cost of goods is not taken off there.
    CashFlowDay sold = cashDay(3, 4, 12000, 180);
    sold.refundsPence = 500;
    sold.capitalRepaymentsPence = 1200;
    // The matching channel record, in pounds. Online 100 and bar tab 20 make the same £120.00 as
    // the day's sales. Without VAT that is £100.00, and less the 40 of cost it leaves £60.00, a
    // 60% margin. Of that cost 10 is estimated, hence 25%.
    DailyChannelSales costed;
    costed.online = 100;
    costed.barTab = 20;
    costed.cogs = 40;
    costed.cogsEstimated = 10;
    costed.costedUnits = 4;
    costed.uncostedUnits = 2;
    costed.appZeroedUnits = 3;
    show({sold, cashDay(3, 3, 900), cashDay(2, 27, 100)}, state::AsyncValue<ChannelHistory>::data({{tabDay(3, 4), costed}}));
    ASSERT_EQ(tab.monthTiles().size(), 2);
    const MonthTile* march = tab.monthTiles().first();
    // The subtitle adds up the month: £120.00 and £9.00 of sales make £129.00. The February day
    // belongs to the second tile and must not be counted here.
    EXPECT_EQ(namedLabel(march, "monthSubtitle")->text(), "£129.00 sales  ·  -£5.00 refunds  ·  £1.80 fees  ·  £12.00 capital");
    const QList<HistoryDayRow*> rows = march->findChildren<HistoryDayRow*>();
    ASSERT_EQ(rows.size(), 2);
    // The gross is net of VAT: £120.00 of sales is £100.00 before it.
    EXPECT_EQ(shownTexts(rows[0]), (QStringList{"Tue 4", "£120.00", "-£5.00", "-£1.80", "-£12.00", "-£40.00", "£60.00", "£101.20"}));
    EXPECT_EQ(namedLabel(rows[0], "gross")->toolTip(),
        "Sales of £120.00 (£100.00 ex VAT) less £40.00 cost of goods (25% of the cost estimated).");
    // The day without a record: blank cells, "—" and the no-cost tooltip.
    EXPECT_EQ(shownTexts(rows[1]), (QStringList{"Mon 3", "£9.00", "—", "—", "£9.00"}));
    EXPECT_EQ(namedLabel(rows[1], "gross")->toolTip(),
        "No cost price recorded for this day's items, so no profit can be worked out.");
    // One of the two March days has a channel record, so the split covers 1 day. The 2 uncosted
    // units bring the "optimistic" warning, and the 3 zeroed units the bar-tab sentence.
    const QStringList breakdown = shownTexts(march->findChild<ChannelBreakdown*>());
    EXPECT_TRUE(breakdown.contains("25% " + kEstimateBasis));
    EXPECT_TRUE(breakdown.contains("60% margin — 2 item(s) could not be priced, so this is optimistic"));
    EXPECT_TRUE(breakdown.contains("Split covers 1 day(s) of this month."));
    EXPECT_TRUE(breakdown.contains("3 units sold on £0.00 bar-tab orders — stock came off here, the money was rung up "
                                   "separately on the till. £0 revenue on these is expected, not missing."));
}

TEST_F(ShopifyTabView, BarTookAboveHalfAPennyAndTheNoProfitSentence)
{
    struct Case {
        double barTab;
        double custom;
        bool barTookShown;
    };
    // The limit applies to the sum of both amounts. 0.004 alone stays under half a penny and is
    // hidden, while 0.003 + 0.003 = 0.006 passes it although neither part does.
    for (const Case c : {Case{0.004, 0, false}, Case{0.003, 0.003, true}, Case{150, 12.5, true}}) {
        SCOPED_TRACE(c.barTab);
        DailyChannelSales sales;
        sales.barTab = c.barTab;
        sales.customSaleRevenue = c.custom;
        ChannelBreakdown breakdown(sales, 1);
        EXPECT_EQ(breakdown.findChild<QWidget*>("barTook") != nullptr, c.barTookShown);
        // No costed unit: the sentence, never a cost or profit line.
        EXPECT_NE(namedLabel(&breakdown, "noProfit"), nullptr);
        EXPECT_EQ(breakdown.findChild<QWidget*>("costOfGoods"), nullptr);
    }
}

TEST_F(ShopifyTabView, AFailedChannelHistoryWarnsAndKeepsItsLastValue)
{
    DailyChannelSales some;
    some.online = 9;
    // withError() is applied to a value that already holds data, so the result carries both. The
    // tab has to show the warning with its reason and still draw the breakdown from the kept
    // record.
    const auto failed = state::AsyncValue<ChannelHistory>::data({{tabDay(3, 4), some}}).withError("throttled");
    show({cashDay(3, 4, 900)}, failed);
    EXPECT_TRUE(shownTexts(content()).contains("Channel breakdown unavailable — showing blended totals only. (throttled)"));
    EXPECT_NE(tab.monthTiles().first()->findChild<ChannelBreakdown*>(), nullptr);
    show({cashDay(3, 4, 900)}, state::AsyncValue<ChannelHistory>::loading());
    EXPECT_TRUE(shownTexts(content()).contains("Loading the channel breakdown…"));
}

// Building rows is put off until a tile is opened, which keeps a long history cheap to draw. Code
// that looks for rows must therefore expand the tile first, as the fixture's show() does.
TEST(MonthTileBuilding, DayRowsAreBuiltOnlyWhenTheMonthIsOpened)
{
    HistoryMonthGroup group = groupHistoryByMonth({cashDay(3, 4, 900), cashDay(3, 5, 100)}).first();
    MonthTile tile(group, {});
    EXPECT_FALSE(tile.hasBody());
    tile.setExpanded(true);
    EXPECT_EQ(tile.findChildren<HistoryDayRow*>().size(), 2);
}

namespace {

struct IncomeView : ::testing::Test {
    IncomeView() { summary.show(); }

    IncomeByMonthSummary summary;

    // Presents the months and waits for the panel to show them.
    void present(const QList<MonthlyIncome>& months, bool loading)
    {
        summary.present(months, loading);
        // The panel may be built after present() returns, so reading it straight away could see
        // the old state. A failed assertion here leaves this helper but not the calling test,
        // which carries on with its own checks.
        ASSERT_TRUE(test::processUntil([&] { return summary.isBuilt(); }));
    }
    // The table's model while it is shown, else none.
    const QAbstractItemModel* table() const
    {
        // A hidden table counts as none, even if its view and model still exist. The helpers below
        // then give an invalid index, "(absent)" or an empty list.
        const QTableView* view = summary.findChild<QTableView*>("incomeTable");
        return view && view->isVisibleTo(&summary) ? view->model() : nullptr;
    }
    // Finds a cell by month key and column heading instead of by position, because the Other and
    // cost columns come and go with the data and would shift fixed indexes.
    QModelIndex cellIndex(const QString& month, const QString& column) const
    {
        const QAbstractItemModel* model = table();
        for (int r = 0; model && r < model->rowCount(); ++r) {
            for (int c = 0; c < model->columnCount(); ++c) {
                const QModelIndex index = model->index(r, c);
                if (index.data(IncomeByMonthModel::kMonthKeyRole) == month && model->headerData(c, Qt::Horizontal) == column)
                    return index;
            }
        }
        return {};
    }
    QString cell(const QString& month, const QString& column) const
    {
        const QModelIndex index = cellIndex(month, column);
        // "(absent)" means there is no such row or column. An empty string means the cell is there
        // but blank, as Other is for a month without any while another month has some.
        return index.isValid() ? index.data().toString() : "(absent)";
    }
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; table() && c < table()->columnCount(); ++c)
            out.append(table()->headerData(c, Qt::Horizontal).toString());
        return out;
    }
};

MonthlyIncome incomeMonth(const QString& key, qint64 online = 0)
{
    return MonthlyIncome{.monthKey = key, .onlinePence = online};
}

} // namespace

TEST_F(IncomeView, TheChannelColumnsOfAMonth)
{
    // 100000 + 50000 + 50000 + 1000 = 201000 pence, the £2,010.00 total. One month with other
    // income is enough to bring in the Other column, and with no costed units the cost columns
    // stay out.
    present({MonthlyIncome{.monthKey = "2025-03", .onlinePence = 100000, .shopifyPosPence = 50000, .terminalPence = 50000,
                         .otherPence = 1000},
                        incomeMonth("2025-02")},
        false);
    EXPECT_EQ(headers(), (QStringList{"Month", "Online", "Shopify till", "Terminal", "Other", "Total", "On reader"}));
    EXPECT_EQ(cell("2025-03", "Month"), "Mar 25");
    EXPECT_EQ(cell("2025-03", "Online"), "£1,000.00");
    EXPECT_EQ(cell("2025-03", "Shopify till"), "£500.00");
    EXPECT_EQ(cell("2025-03", "Terminal"), "£500.00");
    EXPECT_EQ(cell("2025-03", "Other"), "£10.00");
    EXPECT_EQ(cell("2025-03", "Total"), "£2,010.00");
    EXPECT_EQ(cell("2025-03", "On reader"), "25%");
    // A month of takings and no channel sales is a row of £0.00.
    EXPECT_EQ(cell("2025-02", "Total"), "£0.00");
    EXPECT_EQ(cell("2025-02", "Other"), "");
    // The total is zero here, so the share must come out as 0% without dividing by it.
    EXPECT_EQ(cell("2025-02", "On reader"), "0%");
}

TEST_F(IncomeView, CostColumnsOtherColumnAndSixMonths)
{
    QList<MonthlyIncome> months;
    // Seven months, December to June, newest first. The panel shows six, so July is the last one
    // kept and June is dropped.
    for (int m = 12; m >= 6; --m)
        months.append(incomeMonth(QStringLiteral("2025-%1").arg(m, 2, 10, QLatin1Char('0')), 1000));
    // Gross is 166667 - 124000 = 42667 pence, £426.67, which is 25.6% of the sales before VAT and
    // shows as 26%. Net also takes off card fees and capital: 42667 - 3000 - 7000 = 32667,
    // £326.67.
    months[0] = MonthlyIncome{.monthKey = "2025-12", .onlinePence = 200000, .revenueExVatPence = 166667, .cogsPence = 124000,
        .costedUnits = 10, .cardFeesPence = 3000, .capitalRepaymentsPence = 7000};
    present(months, false);
    EXPECT_EQ(headers(), (QStringList{"Month", "Online", "Shopify till", "Terminal", "Total", "On reader", "Cost of goods",
                             "Gross", "Net"}));
    // Net of VAT: £2,000.00 of sales is £1,666.67 before it.
    EXPECT_EQ(cell("2025-12", "Gross"), "£426.67  26%");
    EXPECT_EQ(cell("2025-12", "Net"), "£326.67");
    // A month without costed units beside it: "—" in its three cost cells.
    EXPECT_EQ(cell("2025-11", "Cost of goods"), "—");
    EXPECT_EQ(cell("2025-11", "Gross"), "—");
    EXPECT_EQ(cell("2025-11", "Net"), "—");
    EXPECT_EQ(cell("2025-06", "Month"), "(absent)");
    EXPECT_EQ(cell("2025-07", "Month"), "Jul 25");

    // Index 3 is September. A negative amount must bring in the Other column just as a positive
    // one does, and is drawn in amber.
    months[3].otherPence = -300;
    present(months, false);
    EXPECT_TRUE(headers().contains("Other"));
    EXPECT_EQ(cell("2025-09", "Other"), "-£3.00");
    EXPECT_EQ(cellIndex("2025-09", "Other").data(Qt::ForegroundRole).value<QColor>(), kHistoryAmber);
}

TEST_F(IncomeView, WhileWorkingItOutNoFiguresAreShown)
{
    present({incomeMonth("2025-03", 0)}, true);
    EXPECT_TRUE(shownTexts(&summary).contains("Working out income by month…"));
    EXPECT_EQ(table(), nullptr);
    // With no months and nothing loading the panel hides itself. It must still report itself as
    // built, or the wait inside present() would fail.
    present({}, false);
    EXPECT_TRUE(summary.isHidden());
}

namespace {

// Passes the settlements as loaded even when the list is empty. That means "no till cash", which
// is different from settlements that could not be read. The fixed date is earlier than the days
// used in these tests.
ReconcileTab* reconcileShowing(ReconcileTab& tab, const ChannelHistory& channels, const state::AsyncValue<StripeDailyTakings>& takings,
    const QList<PosSettlement>& settlements = {})
{
    tab.present(state::AsyncValue<ChannelHistory>::data(channels), takings,
        state::AsyncValue<QList<PosSettlement>>::data(settlements), QDate(2024, 1, 1));
    return &tab;
}

DailyChannelSales tillSales(double posSale)
{
    DailyChannelSales sales;
    sales.posSale = posSale;
    return sales;
}

} // namespace

TEST(ReconcileView, SixtyOneDaysTheOldestFlagged)
{
    ReconcileTab tab([] {});
    tab.show();
    ChannelHistory channels;
    StripeDailyTakings takings;
    const QDate newest(2025, 6, 30);
    for (int i = 0; i < 61; ++i) {
        channels.insert(QDateTime(newest.addDays(-i), QTime(0, 0)), tillSales(40));
        // The oldest day, 1 May 2025, is charged £50.00 against £40.00 recorded, and the other 60
        // days agree. It sits just past the 60 days listed, so it can be seen only if flagged days
        // are picked from the full range.
        takings.insert(newest.addDays(-i), i == 60 ? 50.0 : 40.0);
    }
    reconcileShowing(tab, channels, state::AsyncValue<StripeDailyTakings>::data(takings));
    const QWidget* content = tab.list()->content();
    const QStringList texts = shownTexts(content);
    EXPECT_TRUE(texts.contains("1 day need a look. Nothing has been altered — these are for you to check."));
    const QList<ReconcileRow*> flagged = content->findChildren<ReconcileRow*>("reconcileFlaggedRow");
    ASSERT_EQ(flagged.size(), 1);
    EXPECT_EQ(flagged[0]->property("day").toDate(), newest.addDays(-60));
    const QList<ReconcileRow*> compact = content->findChildren<ReconcileRow*>("reconcileCompactRow");
    ASSERT_EQ(compact.size(), 60);
    for (const ReconcileRow* row : compact)
        EXPECT_NE(row->property("day").toDate(), newest.addDays(-60));
    EXPECT_EQ(namedLabel(content, "reconcileMore")->text(),
        "Showing the 60 most recent of 61 days. Every flagged day is listed above regardless.");
}

TEST(ReconcileView, TillCashFailedTakingsAndTheTabsStates)
{
    ReconcileTab tab([] {});
    tab.show();
    const ChannelHistory channels{{QDateTime(QDate(2025, 6, 2), QTime(0, 0)), tillSales(150)}};
    // £50.00 of the day's £150.00 was cash at the till: £100.00 of card sales, as charged.
    reconcileShowing(tab, channels, state::AsyncValue<StripeDailyTakings>::data({{QDate(2025, 6, 2), 100.0}}),
        {PosSettlement{.date = "2025-06-02", .cashSalesPence = 5000}});
    QWidget* content = tab.list()->content();
    EXPECT_TRUE(shownTexts(content).contains(
        "No discrepancies found. A £0.00 bar-tab order alongside its custom sale is normal and is not flagged."));
    EXPECT_EQ(namedLabel(content, "tillCash")->text(), "£50.00 till cash taken off the recorded sales");
    EXPECT_EQ(namedLabel(content, "appCardSales")->text(), "£100.00");

    // Takings that never loaded: nothing is charged, so recorded card sales are short.
    reconcileShowing(tab, channels, state::AsyncValue<StripeDailyTakings>::error("backend down"));
    content = tab.list()->content();
    EXPECT_EQ(content->findChildren<ReconcileRow*>("reconcileFlaggedRow").size(), 1);
    EXPECT_TRUE(shownTexts(content).contains("£150.00 was recorded on the app's channel but Stripe only charged £0.00 — a "
                                             "shortfall of £150.00. Check whether a payment failed or was taken another way."));

    // Settlements that could not be read: the cash is not known, so no shortfall is claimed.
    tab.present(state::AsyncValue<ChannelHistory>::data(channels), state::AsyncValue<StripeDailyTakings>::data({}),
        state::AsyncValue<QList<PosSettlement>>::error("denied"), QDate(2024, 1, 1));
    content = tab.list()->content();
    EXPECT_TRUE(content->findChildren<ReconcileRow*>("reconcileFlaggedRow").isEmpty());
    EXPECT_EQ(namedLabel(content, "tillCashUnknown")->text(),
        "Till cash not known: the till settlements are still loading or could not be read, so no shortfall is flagged.");

    tab.present(state::AsyncValue<ChannelHistory>::data(channels), state::AsyncValue<StripeDailyTakings>::loading(), {}, QDate(2024, 1, 1));
    EXPECT_TRUE(shownTexts(tab.list()->content()).contains("Comparing Shopify against Stripe…"));
    // The channel error has to be shown although the takings have loaded, as there is nothing to
    // compare them with.
    tab.present(state::AsyncValue<ChannelHistory>::error("no store"), state::AsyncValue<StripeDailyTakings>::data({}), {}, QDate(2024, 1, 1));
    EXPECT_TRUE(shownTexts(tab.list()->content()).contains("Channel data unavailable: no store"));
    reconcileShowing(tab, {}, state::AsyncValue<StripeDailyTakings>::data({}));
    EXPECT_TRUE(shownTexts(tab.list()->content()).contains("Nothing to reconcile yet."));
}

TEST(StripeView, MonthsAndThirtyOfThirtyOnePaidPayouts)
{
    StripeTab tab([] {}, [] {});
    tab.show();
    // 31 paid payouts, one for each day of January: the heading counts all 31 while the list stops
    // at 30.
    QList<StripePayout> payouts;
    for (int i = 0; i < 31; ++i)
        payouts.append(StripePayout{.arrival = QDateTime(QDate(2025, 1, 1).addDays(i), QTime(9, 0)), .amountPence = 1000,
            .status = StripePayoutStatus::paid});
    // A payout of unknown status belongs to neither group, which is why the counts below stay at
    // 31 paid and 1 on the way.
    payouts.append(StripePayout{.arrival = QDateTime(QDate(2025, 3, 1), QTime(9, 0)), .status = StripePayoutStatus::unknown});
    payouts.append(StripePayout{.arrival = QDateTime(QDate(2025, 3, 2), QTime(9, 0)), .breakdownComplete = false,
        .status = StripePayoutStatus::inTransit});
    tab.present(state::AsyncValue<StripeDailyTakings>::data({{QDate(2025, 2, 3), 12.5}}),
        state::AsyncValue<QList<StripePayout>>::data(payouts));
    const QWidget* content = tab.list()->content();
    EXPECT_EQ(namedLabel(content, "stripeMonthSubtitle")->text(), "1 trading day");
    EXPECT_EQ(namedLabel(content, "stripeMonthTotal")->text(), "£12.50");
    EXPECT_EQ(content->findChildren<QWidget*>("payoutPaid").size(), 30);
    EXPECT_EQ(content->findChildren<QWidget*>("payoutOnTheWay").size(), 1);
    const QStringList texts = shownTexts(content);
    EXPECT_TRUE(texts.contains("Paid (31)"));
    EXPECT_TRUE(texts.contains("On the way (1)"));
    EXPECT_EQ(namedLabel(content, "paidMore")->text(), "Showing the 30 most recent of 31.");
    EXPECT_NE(namedLabel(content, "breakdownPending"), nullptr);

    // The two sections stand apart: a failure to load payouts must not hide the message about
    // takings.
    tab.present(state::AsyncValue<StripeDailyTakings>::data({}), state::AsyncValue<QList<StripePayout>>::error("refused"));
    const QStringList failed = shownTexts(tab.list()->content());
    EXPECT_TRUE(failed.contains("No Stripe takings recorded yet."));
    EXPECT_TRUE(failed.contains("Failed to load Stripe payouts: refused"));
}
