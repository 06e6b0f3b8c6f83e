/*
 * Puts the sales history together on one scrolling page: three sections, the monthly income and a
 * set of tabs. The constructor builds the frame, the income summary and the tabs at once, while
 * the sections are put into waiting slots one by one through the event loop. The tabs and the
 * summary do not read providers themselves; follow ties each provider to a present method, which
 * reads the inputs of its block and passes them on. Refreshing runs the other way, from the header
 * or a tab to the notifiers, and the results come back through the same follows.
 */
#include "screens/finance/sales/finance_sales_history_screen.h"

#include "design/widgets/material_icon.h"
#include "platform/detached_task.h"
#include "providers/device_providers.h"
#include "providers/payables/cash_flow_providers.h"
#include "providers/pos/pos_settlement_providers.h"
#include "providers/pos/stripe_providers.h"
#include "providers/sales/income_by_month_provider.h"
#include "providers/sales/sales_by_channel_provider.h"
#include "providers/sales/sales_history_provider.h"
#include "providers/shell/tab_manager_provider.h"
#include "screens/finance/sales/card_takings_tabs.h"
#include "screens/finance/sales/day_of_week_section.h"
#include "screens/finance/sales/help/sales_history_help.h"
#include "screens/finance/sales/income_by_month_summary.h"
#include "screens/finance/sales/shopify_tab.h"
#include "screens/finance/sales/time_of_day_section.h"
#include "screens/finance/sales/year_on_year_section.h"
#include "state/provider_container.h"
#include "widgets/page_header.h"
#include "widgets/provider_follow.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ravelin::sales {

namespace {

// The icon takes its colour from the parent's palette at the time of the call.
QToolButton* salesHistoryAction(const QString& icon, const QString& tip, const char* name, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(ui::materialIcon(icon, parent->palette().color(QPalette::ButtonText)));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    return button;
}

} // namespace

FinanceSalesHistoryScreen::FinanceSalesHistoryScreen(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("financeSalesHistoryScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new ui::PageHeader(QStringLiteral("Sales History"), ui::PageHeader::Back::None, this);
    QToolButton* forecast = salesHistoryAction(QStringLiteral("trending_up"), QStringLiteral("Cash Flow forecast"), "cashFlowForecast", header);
    connect(forecast, &QToolButton::clicked, this,
        [this] { container_.notifier(tabManagerProvider).openOrFocus(QStringLiteral("/finance/cashflow")); });
    header->addBarWidget(forecast);
    QToolButton* refreshButton = salesHistoryAction(QStringLiteral("refresh"), QStringLiteral("Refresh"), "refresh", header);
    connect(refreshButton, &QToolButton::clicked, this, &FinanceSalesHistoryScreen::refresh);
    header->addBarWidget(refreshButton);
    connect(header, &ui::PageHeader::helpClicked, this, [this] { showFinanceSalesHistoryHelp(this); });
    column->addWidget(header);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("salesHistoryScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    content_ = new QWidget(scroll_);
    auto* body = new QVBoxLayout(content_);
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(10);
    // The year-on-year, day-of-week and time-of-day sections stand here, in that order.
    for (const char* name : {"yearOnYearSlot", "dayOfWeekSlot", "timeOfDaySlot"}) {
        // The slots are laid out while still empty, so that each section, though made later, lands
        // in its own place above the income summary. Their position in slots_ is the number
        // addSection works with.
        auto* slot = new QWidget(content_);
        slot->setObjectName(QLatin1String(name));
        auto* inner = new QVBoxLayout(slot);
        inner->setContentsMargins(0, 0, 0, 0);
        slots_.append(slot);
        body->addWidget(slot);
    }
    income_ = new IncomeByMonthSummary(content_);
    body->addWidget(income_);
    auto* divider = new QFrame(content_);
    divider->setFrameShape(QFrame::HLine);
    body->addWidget(divider);
    tabs_ = new QTabWidget(content_);
    tabs_->setObjectName(QStringLiteral("salesHistoryTabs"));
    state::ProviderContainer* shared = &container_;
    // Makes the callback with which a tab refreshes a provider, so that the tabs need not know the
    // container. The callback holds the provider by reference and the source as a bare pointer,
    // and both must outlive it: pass the named providers and string literals, not temporaries.
    auto refreshing = [shared](auto& provider, const char* source) {
        return [shared, &provider, source] {
            platform::startDetached(shared->notifier(provider).refresh(), QString::fromLatin1(source));
        };
    };
    shopify_ = new ShopifyTab(refreshing(salesHistoryProvider, "sales-history-refresh"), tabs_);
    // Takings and payouts come from separate providers, so the tab gets a callback for each and
    // can refresh one without the other.
    stripe_ = new StripeTab(refreshing(stripeTakingsProvider, "stripe-takings-refresh"),
        refreshing(stripePayoutsProvider, "stripe-payouts-refresh"), tabs_);
    reconcile_ = new ReconcileTab(refreshing(salesByChannelProvider, "sales-by-channel-refresh"), tabs_);
    tabs_->addTab(shopify_, QStringLiteral("Shopify"));
    tabs_->addTab(stripe_, QStringLiteral("Stripe"));
    tabs_->addTab(reconcile_, QStringLiteral("Reconcile"));
    body->addWidget(tabs_);
    body->addStretch(1);
    scroll_->setWidget(content_);
    // Installed after tabs_ is made, because each resize of the viewport leads to fitTabs, which
    // uses it.
    scroll_->viewport()->installEventFilter(this);
    column->addWidget(scroll_, 1);
    // Both calls need the finished page: fitTabs sizes the tabs, and follow presents to the three
    // tabs and the income summary straight away.
    fitTabs();
    follow();
    // The sections come in the turns after, one a turn, so that neither the screen's first
    // showing nor any one turn of the window waits for all of them.
    QTimer::singleShot(0, this, [this] { addSection(0); });
}

// Fills one slot and then queues the next, so positions 0, 1 and 2 run in separate turns and the
// chain ends when 3 is no longer below the number of slots. The position must be valid, as it is
// used as an index unchecked.
void FinanceSalesHistoryScreen::addSection(int position)
{
    QWidget* slot = slots_[position];
    if (position == 0)
        slot->layout()->addWidget(new YearOnYearSection(container_, slot));
    else if (position == 1)
        slot->layout()->addWidget(new DayOfWeekSection(container_, slot));
    else
        slot->layout()->addWidget(new TimeOfDaySection(container_, slot));
    // The screen is the timer's context object, so a step still waiting is dropped if the screen
    // is destroyed first.
    if (position + 1 < slots_.size())
        QTimer::singleShot(0, this, [this, position] { addSection(position + 1); });
}

// Ties ten provider follows to four present methods. The callbacks ignore the value they are
// given, because a block needs several inputs and its present method reads them all afresh.
void FinanceSalesHistoryScreen::follow()
{
    const auto shopify = [this](const auto&) { presentShopify(); };
    const auto stripe = [this](const auto&) { presentStripe(); };
    const auto reconcile = [this](const auto&) { presentReconcile(); };
    const auto income = [this](const auto&) { presentIncome(); };
    ui::follow(this, container_, salesHistoryProvider, shopify, ui::Now::No);
    // Sales by channel feeds the Shopify and the Reconcile tab, and the Stripe takings feed Stripe
    // and Reconcile, so these two providers are followed twice. A new input of a block needs a
    // follow here as well as a read in its present method.
    ui::follow(this, container_, salesByChannelProvider, shopify, ui::Now::No);
    ui::follow(this, container_, historicalCashFlowProvider, shopify, ui::Now::No);
    ui::follow(this, container_, stripeTakingsProvider, stripe, ui::Now::No);
    ui::follow(this, container_, stripePayoutsProvider, stripe, ui::Now::No);
    ui::follow(this, container_, salesByChannelProvider, reconcile, ui::Now::No);
    ui::follow(this, container_, stripeTakingsProvider, reconcile, ui::Now::No);
    ui::follow(this, container_, yearOfSettlementsProvider, reconcile, ui::Now::No);
    ui::follow(this, container_, incomeByMonthProvider, income, ui::Now::No);
    ui::follow(this, container_, incomeByMonthLoadingProvider, income, ui::Now::No);
    // The follows make no first call, so each block is filled here once, instead of once per
    // provider it depends on.
    presentShopify();
    presentStripe();
    presentReconcile();
    presentIncome();
}

void FinanceSalesHistoryScreen::presentShopify()
{
    shopify_->present(container_.read(salesHistoryProvider), container_.read(salesByChannelProvider),
        container_.read(historicalCashFlowProvider));
}

void FinanceSalesHistoryScreen::presentStripe()
{
    stripe_->present(container_.read(stripeTakingsProvider), container_.read(stripePayoutsProvider));
}

void FinanceSalesHistoryScreen::presentReconcile()
{
    // The clock is asked at each call, so the start of the year is worked out from the current
    // time and not from when the screen was opened.
    const QDate since = takingsYearStart(container_.read(clockProvider)());
    reconcile_->present(container_.read(salesByChannelProvider), container_.read(stripeTakingsProvider),
        container_.read(yearOfSettlementsProvider), since);
}

void FinanceSalesHistoryScreen::presentIncome()
{
    // The months and their loading state are separate providers, and a change in either presents
    // both again.
    income_->present(container_.read(incomeByMonthProvider), container_.read(incomeByMonthLoadingProvider));
}

// A position out of range gives null, unlike the indexing in addSection.
QWidget* FinanceSalesHistoryScreen::sectionSlot(int position) const { return slots_.value(position); }

// Starts four separate tasks and waits for none of them. The cash flow, settlement and income
// providers are followed but not refreshed from here; what depends on them changes when they
// report.
void FinanceSalesHistoryScreen::refresh()
{
    platform::startDetached(container_.notifier(salesHistoryProvider).refresh(), QStringLiteral("sales-history-refresh"));
    platform::startDetached(
        container_.notifier(salesByChannelProvider).refresh(), QStringLiteral("sales-by-channel-refresh"));
    platform::startDetached(container_.notifier(stripeTakingsProvider).refresh(), QStringLiteral("stripe-takings-refresh"));
    platform::startDetached(container_.notifier(stripePayoutsProvider).refresh(), QStringLiteral("stripe-payouts-refresh"));
}

// The viewport is watched, not the screen, because its height is what fitTabs measures. The event
// is passed on to the base class, so that the scroll area still handles its own resize.
bool FinanceSalesHistoryScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        fitTabs();
    return QWidget::eventFilter(watched, event);
}

void FinanceSalesHistoryScreen::fitTabs()
{
    // Only the height counts, so a resize that changes just the width gives the tabs the same
    // height again. In a low window the minimum wins over the share, and the page scrolls to reach
    // the rest of the tabs.
    const int available = scroll_->viewport()->height();
    // The scroll area keeps its content at least as tall as the space available.
    tabs_->setFixedHeight(std::max(kTabsMinimumHeight, int(std::lround(available * kTabsShare))));
}

} // namespace ravelin::sales
