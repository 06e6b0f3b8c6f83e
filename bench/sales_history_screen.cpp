// The sales history screen of a shop with three years of daily and channel history, a
// year of card takings and 100 payouts.
// (a) Building the income summary and the Shopify, Stripe and Reconcile tabs from those
// figures, showing them and opening the newest month, beside the same content (the
// months of the summary, the months of the history and the opened month's days, each
// with its figures) drawn as as many plain rows of a plain QTreeView (goal: at most 3×);
// and the longest the window's event loop
// waits while the screen opens, the month opens and the Shopify list is scrolled to its
// end (goal: no gap over 50 ms).
// (b) The reconcile list (every day reconciled, in pence) beside a plain pass over its
// days (goal: at most 3×).
// Medians of the rounds, each measured in turn with its floor. Figures are reported,
// never enforced.
#include "bench_figures.h"
#include "models/payables/cash_flow_day.h"
#include "platform/local_time_zone.h"
#include "screens/finance/sales/card_takings_tabs.h"
#include "screens/finance/sales/history_list.h"
#include "screens/finance/sales/history_month_tile.h"
#include "screens/finance/sales/income_by_month_summary.h"
#include "screens/finance/sales/shopify_tab.h"
#include "support/event_loop_gaps.h"
#include "support/wait.h"
#include "utils/calendar_days.h"
#include "utils/money_text.h"
#include "utils/payables/historical_cash_flow.h"
#include "utils/sales/daily_sales.h"
#include "utils/sales/history_months.h"
#include "utils/sales/day_reconciliation.h"
#include "utils/sales/income_by_month.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace ravelin;

namespace {

constexpr int kHistoryDays = 3 * 365;
constexpr int kTakingsDays = 365;
constexpr int kPayouts = 100;
constexpr int kRounds = 11;
const QDate kToday(2025, 6, 2);

struct ShopFigures {
    SalesHistory history;
    ChannelHistory channels;
    StripeDailyTakings takings;
    QList<StripePayout> payouts;
    QList<CashFlowDay> cashFlow;
    QList<MonthlyIncome> income;
};

ShopFigures shopFigures()
{
    ShopFigures f;
    for (int i = 1; i <= kHistoryDays; ++i) {
        const QDate date = kToday.addDays(-i);
        const QDateTime day(date, QTime(0, 0));
        const double total = 400 + (i * 37) % 900 + (i % 7) * 0.13;
        f.history.insert(day, total);
        DailyChannelSales sales;
        sales.online = total * 0.4;
        sales.shopifyPos = total * 0.1;
        sales.barTab = total * 0.2;
        sales.posSale = total * 0.3;
        sales.customSaleRevenue = i % 5 ? 0 : 12.5;
        sales.appZeroedUnits = i % 11 ? 0 : 3;
        sales.cogs = total * 0.55;
        sales.cogsEstimated = total * 0.05;
        sales.costedUnits = 40 + i % 9;
        sales.uncostedUnits = i % 13 ? 0 : 2;
        f.channels.insert(day, sales);
        if (i <= kTakingsDays)
            f.takings.insert(date, sales.barTab + sales.posSale + (i % 17 ? 0 : 9.99));
    }
    for (int i = 0; i < kPayouts; ++i)
        f.payouts.append(StripePayout{.created = QDateTime(kToday.addDays(-3 * i - 2), QTime(6, 0)),
            .arrival = QDateTime(kToday.addDays(-3 * i), QTime(6, 0)), .amountPence = 150'000 + i,
            .breakdownComplete = i > 2, .status = i < 2 ? StripePayoutStatus::inTransit : StripePayoutStatus::paid});
    f.cashFlow = historicalCashFlow(f.history, {}, {}, std::nullopt, kToday);
    f.income = incomeByMonth(salesByMonth(f.channels), {}, f.cashFlow);
    return f;
}

// The views of the screen, fed as its providers feed them.
struct SalesHistoryViews {
    QWidget window;
    sales::IncomeByMonthSummary* income = nullptr;
    sales::ShopifyTab* shopify = nullptr;
    sales::StripeTab* stripe = nullptr;
    sales::ReconcileTab* reconcile = nullptr;

    explicit SalesHistoryViews(const ShopFigures& f)
    {
        window.resize(1100, 900);
        auto* column = new QVBoxLayout(&window);
        income = new sales::IncomeByMonthSummary(&window);
        column->addWidget(income);
        auto* tabs = new QTabWidget(&window);
        tabs->setFixedHeight(640);
        shopify = new sales::ShopifyTab([] {}, tabs);
        stripe = new sales::StripeTab([] {}, [] {}, tabs);
        reconcile = new sales::ReconcileTab([] {}, tabs);
        tabs->addTab(shopify, "Shopify");
        tabs->addTab(stripe, "Stripe");
        tabs->addTab(reconcile, "Reconcile");
        column->addWidget(tabs);
        income->present(f.income, false);
        shopify->present(state::AsyncValue<SalesHistory>::data(f.history), state::AsyncValue<ChannelHistory>::data(f.channels),
            f.cashFlow);
        stripe->present(state::AsyncValue<StripeDailyTakings>::data(f.takings),
            state::AsyncValue<QList<StripePayout>>::data(f.payouts));
        reconcile->present(state::AsyncValue<ChannelHistory>::data(f.channels),
            state::AsyncValue<StripeDailyTakings>::data(f.takings), state::AsyncValue<QList<PosSettlement>>::data({}),
            kToday.addYears(-1));
        window.show();
    }
};

// The screen's content as plain rows of text: the summary's months with their figures,
// then the history's months with theirs, the newest holding its days.
struct PlainRows {
    QList<QStringList> income;
    QList<QStringList> months;
    QList<QStringList> newestDays;
};

PlainRows plainRows(const ShopFigures& f)
{
    PlainRows rows;
    for (const MonthlyIncome& month : f.income.mid(0, sales::IncomeByMonthSummary::kMonthsShown))
        rows.income.append({month.monthKey, money::grouped(month.onlinePence), money::grouped(month.shopifyPosPence),
            money::grouped(month.terminalPence), money::grouped(month.totalPence()),
            QString::number(std::lround(month.stripeSharePercent())) + u'%', money::grouped(month.barPence),
            money::grouped(month.cogsPence), money::grouped(month.grossProfitPence().value_or(0)),
            money::grouped(month.netProfitPence().value_or(0))});
    const QList<HistoryMonthGroup> groups = groupHistoryByMonth(f.cashFlow);
    for (const HistoryMonthGroup& group : groups)
        rows.months.append({CalendarDays::monthText(group.month), money::grouped(group.totalSalesPence),
            money::grouped(group.totalRefundsPence), money::grouped(group.totalFeesPence),
            money::grouped(group.totalCapitalPence), money::grouped(group.netPence)});
    for (const CashFlowDay& day : groups.first().days)
        rows.newestDays.append({day.date.date().toString(Qt::ISODate), money::grouped(day.salesPence),
            money::grouped(day.refundsPence), money::grouped(day.feesPence), money::grouped(day.capitalRepaymentsPence),
            money::grouped(day.salesPence - day.refundsPence - day.feesPence - day.capitalRepaymentsPence)});
    return rows;
}

QList<QStandardItem*> plainRow(const QStringList& texts)
{
    QList<QStandardItem*> items;
    for (const QString& text : texts)
        items.append(new QStandardItem(text));
    return items;
}

// The rows in a plain QTreeView in a window of the screen's size, shown and drawn, the
// newest month opened.
void drawPlainRows(const PlainRows& rows)
{
    QWidget window;
    window.resize(1100, 900);
    auto* column = new QVBoxLayout(&window);
    auto* view = new QTreeView(&window);
    auto* model = new QStandardItemModel(view);
    for (const QStringList& row : rows.income)
        model->appendRow(plainRow(row));
    QList<QStandardItem*> newest;
    for (const QStringList& row : rows.months) {
        QList<QStandardItem*> items = plainRow(row);
        if (newest.isEmpty())
            newest = items;
        model->appendRow(items);
    }
    for (const QStringList& row : rows.newestDays)
        newest.first()->appendRow(plainRow(row));
    view->setModel(model);
    column->addWidget(view);
    window.show();
    view->expand(newest.first()->index());
    QApplication::processEvents();
    bench::keep(model->rowCount());
}

} // namespace

int main(int argc, char** argv)
{
    platform::keepLocalTimeZoneLoaded();
    QApplication app(argc, argv);
    const ShopFigures figures = shopFigures();
    std::printf("%d days of history and channel sales, %d days of card takings, %d payouts\n", kHistoryDays, kTakingsDays,
        kPayouts);

    // (a) Opening and the newest month.
    const PlainRows rows = plainRows(figures);
    std::vector<double> opens;
    std::vector<double> passes;
    for (int round = 0; round < kRounds; ++round) {
        // Closing the screen is not part of opening it: the views are dropped after the timing.
        std::unique_ptr<SalesHistoryViews> views;
        opens.push_back(bench::timedMs([&] {
            views = std::make_unique<SalesHistoryViews>(figures);
            views->shopify->monthTiles().first()->setExpanded(true);
            QApplication::processEvents();
            bench::keep(views->shopify->monthTiles().size());
        }));
        views.reset();
        passes.push_back(bench::timedMs([&] { drawPlainRows(rows); }));
    }
    bench::reportRatio("open and expand the newest month", opens, passes, 3);

    test::EventLoopGaps gaps;
    gaps.start();
    std::unique_ptr<SalesHistoryViews> views;
    QTimer::singleShot(0, [&] { views = std::make_unique<SalesHistoryViews>(figures); });
    test::processUntil([&] { return views != nullptr; });
    test::processFor(30);
    const double openGap = gaps.longestMs();
    gaps.start();
    views->shopify->monthTiles().first()->setExpanded(true);
    test::processFor(30);
    const double expandGap = gaps.longestMs();
    gaps.start();
    QScrollBar* bar = views->shopify->list()->verticalScrollBar();
    int screens = 0;
    QTimer step;
    step.setInterval(16);
    QObject::connect(&step, &QTimer::timeout, [&] {
        bar->setValue(bar->value() + views->shopify->list()->viewport()->height());
        ++screens;
    });
    step.start();
    const bool reached = test::processUntil([&] { return bar->value() >= bar->maximum(); }, 60'000);
    step.stop();
    test::processFor(30);
    gaps.stop();
    std::printf("%-44s %9.2f ms opening, %.2f ms expanding, %.2f ms over %d screens%s (goal ≤ 50 ms)\n",
        "longest event-loop gap", openGap, expandGap, gaps.longestMs(), screens, reached ? "" : ", end not reached");

    // (b) The reconcile list.
    std::vector<double> reconciles;
    std::vector<double> dayPasses;
    for (int round = 0; round < kRounds; ++round) {
        reconciles.push_back(bench::timedMs([&] { bench::keep(reconcileDays(figures.channels, figures.takings, QMap<QString, qint64>(), kToday.addYears(-1)).size()); }));
        dayPasses.push_back(bench::timedMs([&] {
            qint64 flagged = 0;
            for (auto it = figures.channels.lowerBound(QDateTime(kToday.addYears(-1), QTime(0, 0)));
                 it != figures.channels.cend(); ++it) {
                const qint64 recorded = qint64((it->barTab + it->posSale) * 100 + 0.5);
                const qint64 charged = qint64(figures.takings.value(it.key().date()) * 100 + 0.5);
                flagged += std::abs(charged - recorded) > 200 ? 1 : 0;
            }
            bench::keep(flagged);
        }));
    }
    bench::reportRatio("reconcile list of every day", reconciles, dayPasses, 3);
    return 0;
}
