/*
 * Draws three dashboard cards: today's takings, the orders of a chosen period, and this year's
 * sales against last year's. Each card follows its providers in the container, and any change
 * leads to redraw(), which reads the current state, empties the body, builds it anew and ends with
 * markRedrawn(). The takings card also runs two timers while it is shown, one to keep the age of
 * its figures current and one to fetch again once the day has changed. The orders card keeps its
 * period itself, while the comparison card keeps its period in a provider.
 */
#include "screens/dashboard/dashboard_sales_tiles.h"

#include "platform/detached_task.h"
#include "design/widgets/material_icon.h"
#include "platform/one_shot_timer.h"
#include "providers/device_providers.h"
#include "providers/orders/orders_providers.h"
#include "providers/sales/sales_comparison_provider.h"
#include "providers/sales/today_sales_provider.h"
#include "screens/dashboard/dashboard_tiles.h"
#include "screens/dashboard/sales_comparison_chart.h"
#include "state/provider_container.h"
#include "utils/money_text.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"

#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <chrono>

namespace ravelin::sales {

namespace {

// Both widths are shared by the table's headings and its rows, which is what keeps the columns
// aligned; the rows are separate widgets with no common grid.
constexpr int kSalesCountWidth = 48;
constexpr int kSalesValueWidth = 96;

QColor salesPrimaryOf(const QWidget* widget) { return widget->palette().color(QPalette::Highlight); }

// One line of the takings table: dot, label, the count and the value in their columns.
QWidget* salesBreakdownRow(const QString& label, int orders, qint64 value, const QColor& dot, bool bold, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("salesRow"));
    // Lets a row be told apart by its label without looking into its child labels.
    row->setProperty("label", label);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(tileDotLabel(dot, row));
    const auto cell = [&](const QString& text, const QString& name, int width) {
        QLabel* shown = ui::plainLabel(text, row);
        shown->setObjectName(name);
        shown->setWordWrap(false);
        setTileFont(shown, 12, bold);
        // A width of 0 means a free cell: the label takes the stretch and pushes the fixed,
        // right-aligned figures to the edge.
        if (width > 0) {
            shown->setFixedWidth(width);
            shown->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        return shown;
    };
    line->addWidget(cell(label, QStringLiteral("label"), 0), 1);
    line->addWidget(cell(QString::number(orders), QStringLiteral("count"), kSalesCountWidth));
    line->addWidget(cell(money::total(value), QStringLiteral("value"), kSalesValueWidth));
    return row;
}

// The time until the local midnight after now, by calendar date.
std::chrono::milliseconds untilMidnight(const QDateTime& now)
{
    // Built from the calendar date rather than by adding 24 hours, so a day of 23 or 25 hours at a
    // clock change still ends at the right moment.
    const QDateTime midnight(now.toLocalTime().date().addDays(1), QTime(0, 0));
    // The added second makes the timer fire inside the new day, so checkDay() sees a changed date:
    // at 23:59:30 the wait is 30,000 + 1,000 = 31,000 ms. The floor of one second keeps the timer
    // from being started with a zero or negative wait.
    return std::chrono::milliseconds(std::max<qint64>(1000, now.msecsTo(midnight) + 1000));
}

} // namespace

TodaySalesCard::TodaySalesCard(state::ProviderContainer& container, QWidget* parent) : TileCard(parent), container_(container)
{
    setObjectName(QStringLiteral("todaySalesCard"));
    // Follows with Now::No and draws explicitly below, once the object name and the follow are in
    // place.
    ui::follow(this, container_, todaySalesProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

TodaySalesCard::~TodaySalesCard() = default;

void TodaySalesCard::showEvent(QShowEvent* event)
{
    TileCard::showEvent(event);
    // Both calls catch up on the time spent hidden and start their timers again, since hideEvent()
    // cancels them. A card hidden overnight therefore asks for new figures as soon as it is shown.
    checkDay();
    tickAge();
}

void TodaySalesCard::hideEvent(QHideEvent* event)
{
    TileCard::hideEvent(event);
    if (midnight_)
        midnight_->cancel();
    if (ageTimer_)
        ageTimer_->cancel();
}

// Rewrites the text of the age label in place instead of redrawing the card, then starts the timer
// for the next tick. While figures are loading or have failed it writes nothing but keeps ticking,
// so the age moves again once there are figures.
void TodaySalesCard::tickAge()
{
    const state::AsyncValue<TodaySalesSummary> figures = container_.read(todaySalesProvider);
    const TodaySalesSummary* summary = figures.isData() ? figures.valueOrNull() : nullptr;
    if (age_ && summary)
        age_->setText(salesFiguresAge(summary->fetchedAt, container_.read(clockProvider)()));
    // Made on first use and then reused; the factory and the clock both come from the container,
    // so whoever sets up the container decides how time passes here.
    if (!ageTimer_)
        ageTimer_ = container_.read(timerFactoryProvider)();
    ageTimer_->start(kAgeTickEvery, [this] { tickAge(); });
}

// Asks for new figures when those held were fetched on an earlier local day, then sets the timer
// for the next midnight. Figures fetched at 23:50 and checked a second after midnight are from the
// day before and are refreshed; figures fetched at 00:05 the same day are left alone. Nothing is
// requested while the provider is loading or has failed, as there is no data whose date could be
// compared.
void TodaySalesCard::checkDay()
{
    const QDateTime now = container_.read(clockProvider)();
    const state::AsyncValue<TodaySalesSummary> figures = container_.read(todaySalesProvider);
    if (const TodaySalesSummary* summary = figures.valueOrNull();
        summary && figures.isData() && summary->fetchedAt.toLocalTime().date() < now.toLocalTime().date())
        platform::startDetached(container_.notifier(todaySalesProvider).refresh(), QStringLiteral("today-sales"));
    if (!midnight_)
        midnight_ = container_.read(timerFactoryProvider)();
    // Set again on each check, so the chain goes from midnight to midnight until the card is
    // hidden.
    midnight_->start(untilMidnight(now), [this] { checkDay(); });
}

// Shows one of three bodies: a ring while loading, the error text when there are no figures, or
// the table. Loading is tested first, so the ring wins whenever isLoading() holds.
void TodaySalesCard::redraw()
{
    const state::AsyncValue<TodaySalesSummary> figures = container_.read(todaySalesProvider);
    clearBody();
    const QString icon = QStringLiteral("point_of_sale");
    const QString title = QStringLiteral("Today's Sales");
    const TodaySalesSummary* summary = figures.isData() ? figures.valueOrNull() : nullptr;
    if (figures.isLoading()) {
        // Made without a parent, as tileHeader() adopts it.
        auto* ring = new ui::ProgressRing(16, salesPrimaryOf(this));
        ring->setObjectName(QStringLiteral("todaySalesLoading"));
        body()->addWidget(tileHeader(icon, salesPrimaryOf(this), title, ring, false, this));
    } else if (!summary) {
        body()->addWidget(tileHeader(icon, salesPrimaryOf(this), title, nullptr, false, this));
        QLabel* error = ui::plainLabel(figures.error(), this);
        error->setObjectName(QStringLiteral("todaySalesError"));
        setTileFont(error, 11, false);
        setTileTextColour(error, tile_colour::kDarkRed);
        body()->addWidget(error);
    } else {
        QLabel* age = tileCaption(salesFiguresAge(summary->fetchedAt, container_.read(clockProvider)()), this);
        age->setObjectName(QStringLiteral("todaySalesAge"));
        // Remembered for tickAge(), which changes this label's text between redraws.
        age_ = age;
        body()->addWidget(tileHeader(icon, salesPrimaryOf(this), title, age, false, this));
        body()->addWidget(tileCaption(QStringLiteral("Midnight to now"), this));
        body()->addWidget(tileDivider(this));
        auto* headings = new QHBoxLayout;
        // The stretch pushes the headings to the right, over the count and value columns that have
        // the same widths.
        headings->addStretch();
        for (const auto& [text, width] : {std::pair{QStringLiteral("Orders"), kSalesCountWidth},
                 std::pair{QStringLiteral("Value"), kSalesValueWidth}}) {
            QLabel* heading = tileCaption(text, this);
            heading->setFixedWidth(width);
            heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            headings->addWidget(heading);
        }
        body()->addLayout(headings);
        body()->addWidget(salesBreakdownRow(QStringLiteral("Online"), summary->onlineOrders, summary->onlineValue,
            salesPrimaryOf(this), false, this));
        body()->addWidget(salesBreakdownRow(QStringLiteral("In-shop"), summary->inShopOrders, summary->inShopValue,
            palette().color(QPalette::Link), false, this));
        body()->addWidget(tileDivider(this));
        body()->addWidget(salesBreakdownRow(QStringLiteral("Total"), summary->totalOrders(), summary->totalValue(),
            tile_colour::kGrey, true, this));
    }
    markRedrawn();
}

OrdersCard::OrdersCard(state::ProviderContainer& container, QWidget* parent) : TileCard(parent), container_(container)
{
    setObjectName(QStringLiteral("ordersCard"));
    // The whole card opens the orders route, yet the buttons inside accept their own clicks, so
    // using them does not open it as well.
    opens(container_, QStringLiteral("/orders"));
    ui::follow(this, container_, ordersProvider, [this](const auto&) { redraw(); }, ui::Now::No);
    redraw();
}

void OrdersCard::applyQuickPeriod(const QString& key)
{
    // The period is worked out from the clock at the moment of choice and then kept as it is;
    // redraw() does not move it on. A key that gives no period leaves both the filter and the card
    // unchanged.
    if (const std::optional<OrderPeriod> period = quickOrderPeriod(key, container_.read(clockProvider)())) {
        period_ = *period;
        redraw();
    }
}

void OrdersCard::applyPickedRange(QDate first, QDate last)
{
    // The two dates may come in either order: from 20 March to 5 March is taken as 5 to 20 March.
    period_ = pickedOrderPeriod(std::min(first, last), std::max(first, last));
    redraw();
}

void OrdersCard::clearFilter()
{
    period_ = {};
    redraw();
}

// Opens the dialog without waiting and returns at once; the choice arrives later through
// accepted(). The dialog belongs to the window and deletes itself on closing, whichever button
// ends it.
void OrdersCard::pickDateRange()
{
    const QDate today = container_.read(clockProvider)().toLocalTime().date();
    auto* dialog = new QDialog(window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("orderRangeDialog"));
    dialog->setWindowTitle(QStringLiteral("Choose dates"));
    auto* form = new QFormLayout(dialog);
    const auto dayField = [&](QDate shown) {
        auto* field = new QDateEdit(shown, dialog);
        field->setCalendarPopup(true);
        field->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // Limits typing as well as the calendar, and a shown date outside the range is moved to
        // its nearest end.
        field->setDateRange(QDate(2020, 1, 1), today);
        return field;
    };
    // A period with only one end set cannot fill both fields, so both then start at today.
    const bool both = period_.start && period_.end;
    QDateEdit* from = dayField(both ? period_.start->toLocalTime().date() : today);
    QDateEdit* to = dayField(both ? period_.end->toLocalTime().date() : today);
    form->addRow(QStringLiteral("From"), from);
    form->addRow(QStringLiteral("To"), to);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // The dialog can outlive the card because its parent is the window, so the card is held by a
    // guarded pointer and tested before use. The two fields are the dialog's children and are
    // still alive when it is accepted.
    const QPointer<OrdersCard> self(this);
    connect(dialog, &QDialog::accepted, dialog, [self, from, to] {
        if (self)
            self->applyPickedRange(from->date(), to->date());
    });
    dialog->open();
}

// Rebuilds the card from the provider's orders and the chosen period. The period button and its
// menu are made anew too, so the icon's colour and the "Clear filter" entry always match period_.
void OrdersCard::redraw()
{
    const state::AsyncValue<QList<ShopifyOrder>> orders = container_.read(ordersProvider);
    const QList<ShopifyOrder>* held = orders.isData() ? orders.valueOrNull() : nullptr;
    const QList<ShopifyOrder> kept = held ? ordersInPeriod(*held, period_) : QList<ShopifyOrder>();
    clearBody();

    periodButton_ = new QToolButton;
    periodButton_->setObjectName(QStringLiteral("orderPeriodMenu"));
    periodButton_->setAutoRaise(true);
    periodButton_->setToolTip(QStringLiteral("Filter by date period"));
    periodButton_->setIcon(ui::materialIcon(
        QStringLiteral("date_range"), period_.isFiltered() ? salesPrimaryOf(this) : tile_colour::kGrey, 20));
    // One click opens the menu; the button has no action of its own.
    periodButton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(periodButton_);
    // The first text of each pair is the key given to quickOrderPeriod() and must be one it knows,
    // or the entry does nothing; the second is only shown.
    for (const auto& [key, label] : {std::pair{"week", "This week"}, std::pair{"month", "Last 30 days"},
             std::pair{"3month", "Last 3 months"}, std::pair{"6month", "Last 6 months"}, std::pair{"ytd", "Year to date"}}) {
        QAction* action = menu->addAction(QString::fromUtf8(label));
        action->setData(QString::fromLatin1(key));
        // The key is copied into the lambda because the loop's own variables are gone by the time
        // the entry is clicked.
        connect(action, &QAction::triggered, this, [this, period = QString::fromLatin1(key)] { applyQuickPeriod(period); });
    }
    menu->addSeparator();
    QAction* custom = menu->addAction(QStringLiteral("Custom range\u2026"));
    custom->setData(QStringLiteral("custom"));
    connect(custom, &QAction::triggered, this, [this] { pickDateRange(); });
    if (period_.isFiltered()) {
        QAction* clear = menu->addAction(QStringLiteral("Clear filter"));
        clear->setData(QStringLiteral("clear"));
        connect(clear, &QAction::triggered, this, [this] { clearFilter(); });
    }
    periodButton_->setMenu(menu);

    auto* trailing = new QWidget;
    auto* trail = new QHBoxLayout(trailing);
    trail->setContentsMargins(0, 0, 0, 0);
    trail->addWidget(periodButton_);
    periodButton_->setParent(trailing);
    // An ellipsis stands for orders not held, so that state is not mistaken for a period with 0
    // orders.
    trail->addWidget(tileFigure(held ? QString::number(kept.size()) : QStringLiteral("\u2026"), trailing));
    body()->addWidget(tileHeader(QStringLiteral("receipt_long"), salesPrimaryOf(this), QStringLiteral("Customer Orders"),
        trailing, true, this));
    // No orders are held while loading and after a failure alike, so both show the header alone.
    // The signal is still sent, so a listener hears of this draw too.
    if (!held) {
        markRedrawn();
        return;
    }

    // Given all the held orders, not just those kept by the period; when it returns nothing, the
    // row is left out.
    if (const std::optional<QString> line = orderPeriodLine(period_, *held)) {
        auto* periodRow = new QHBoxLayout;
        auto* text = new QPushButton(*line, this);
        text->setObjectName(QStringLiteral("orderPeriodLine"));
        text->setFlat(true);
        text->setCursor(Qt::PointingHandCursor);
        text->setStyleSheet(QStringLiteral("text-align: left; font-size: 11px; color: %1; padding: 0;")
                                .arg((period_.isFiltered() ? salesPrimaryOf(this) : tile_colour::kGrey).name()));
        connect(text, &QPushButton::clicked, this, [this] { pickDateRange(); });
        periodRow->addWidget(text);
        if (period_.isFiltered()) {
            auto* close = new QToolButton(this);
            close->setObjectName(QStringLiteral("clearOrderPeriod"));
            close->setAutoRaise(true);
            close->setIcon(ui::materialIcon(QStringLiteral("close"), salesPrimaryOf(this), 14));
            // The redraw in clearFilter() removes this very button while its click is still being
            // handled, which works because clearTileLayout() deletes widgets later rather than at
            // once.
            connect(close, &QToolButton::clicked, this, [this] { clearFilter(); });
            periodRow->addWidget(close);
        }
        periodRow->addStretch();
        body()->addLayout(periodRow);
    }

    // Counts only the orders the period kept, so the rows below agree with the figure in the
    // header.
    const OrderBreakdown breakdown = orderBreakdown(kept);
    body()->addWidget(tileDivider(this));
    body()->addWidget(tileCaption(QStringLiteral("By Status"), this));
    body()->addWidget(new BreakdownRow(QStringLiteral("Unfulfilled"), QString::number(breakdown.unfulfilled),
        breakdown.unfulfilled > 0 ? tile_colour::kOrange : tile_colour::kGrey, this));
    // Unfulfilled is shown even at zero, in grey, while the other statuses appear only when they
    // have orders. With 0 unfulfilled, 2 scheduled and 5 fulfilled, the card shows a grey 0, a
    // blue 2 and a green 5, with no row for cancelled or other.
    const auto rowWhenAny = [&](const QString& label, int count, const QColor& colour) {
        if (count > 0)
            body()->addWidget(new BreakdownRow(label, QString::number(count), colour, this));
    };
    rowWhenAny(QStringLiteral("Scheduled"), breakdown.scheduled, tile_colour::kBlue);
    rowWhenAny(QStringLiteral("Fulfilled"), breakdown.fulfilled, tile_colour::kGreen);
    rowWhenAny(QStringLiteral("Cancelled"), breakdown.cancelled, tile_colour::kLightRed);
    rowWhenAny(QStringLiteral("Other"), breakdown.other, tile_colour::kGrey);
    // The split by location has its divider and caption only when there is something to split.
    if (breakdown.unfulfilled > 0) {
        body()->addWidget(tileDivider(this));
        QLabel* caption = tileCaption(QStringLiteral("Unfulfilled by Location"), this);
        caption->setObjectName(QStringLiteral("byLocationCaption"));
        body()->addWidget(caption);
        for (const auto& [location, count] : breakdown.unfulfilledByLocation) {
            auto* row = new BreakdownRow(location, QString::number(count), tile_colour::kOrange, this);
            row->setObjectName(QStringLiteral("locationRow"));
            body()->addWidget(row);
        }
    }
    markRedrawn();
}

SalesVsLastYearCard::SalesVsLastYearCard(state::ProviderContainer& container, QWidget* parent)
    : TileCard(parent), container_(container)
{
    setObjectName(QStringLiteral("salesVsLastYearCard"));
    opens(container_, QStringLiteral("/finance/sales-history"));
    // One callback serves both providers: redraw() reads the comparison and the period together,
    // so it does not matter which of them changed.
    const auto redrawNow = [this](const auto&) { redraw(); };
    ui::follow(this, container_, salesComparisonProvider, redrawNow, ui::Now::No);
    ui::follow(this, container_, salesComparisonPeriodProvider, redrawNow, ui::Now::No);
    redraw();
}

void SalesVsLastYearCard::redraw()
{
    const std::optional<SalesComparison> comparison = container_.read(salesComparisonProvider);
    const SalesPeriod period = container_.read(salesComparisonPeriodProvider);
    clearBody();
    // The header's end shows how the years are aligned once there is a comparison, and a ring
    // until then.
    QWidget* trailing = nullptr;
    if (comparison) {
        QLabel* alignment = tileCaption(yearAlignmentLabel(comparison->alignment).toLower(), this);
        alignment->setObjectName(QStringLiteral("comparisonAlignment"));
        trailing = alignment;
    } else {
        auto* ring = new ui::ProgressRing(14, salesPrimaryOf(this));
        ring->setObjectName(QStringLiteral("comparisonLoading"));
        trailing = ring;
    }
    body()->addWidget(tileHeader(QStringLiteral("insights"), salesPrimaryOf(this), QStringLiteral("Sales vs Last Year"),
        trailing, false, this));
    // Drawn even without a comparison, so the period can be changed while the ring turns. The
    // choice goes to the provider and not to the card, which learns of it through its follow and
    // redraws with a new selector.
    body()->addWidget(new SalesPeriodSelector(
        period, [this](SalesPeriod chosen) { container_.notifier(salesComparisonPeriodProvider).set(chosen); }, true, this));
    if (comparison)
        body()->addWidget(new SalesComparisonChart(*comparison, true, this));
    markRedrawn();
}

} // namespace ravelin::sales
