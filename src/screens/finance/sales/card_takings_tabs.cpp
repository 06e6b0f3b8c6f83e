/*
 * Draws the two card-takings tabs: Stripe's months with the bank payouts, and the day-by-day
 * comparison of recorded card sales with what Stripe charged. Each tab keeps the last values given
 * to present() and redraws its whole list from them in rebuild(). redraw() puts the work off while
 * the tab is out of sight by setting stale_, and showEvent() makes up for it. Grouping, splitting
 * and comparing are left to takingsByMonth(), payoutLists() and reconcileDays(); the widgets here
 * turn the results into labels.
 */
#include "screens/finance/sales/card_takings_tabs.h"

#include "design/status_tone.h"
#include "design/widgets/material_icon.h"
#include "design/widgets/theme.h"
#include "screens/finance/sales/history_list.h"
#include "screens/finance/sales/history_panels.h"
#include "utils/money_text.h"
#include "widgets/plain_label.h"
#include "widgets/progress_ring.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace ravelin::sales {

namespace {

const QLocale& takingsLocale()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    return locale;
}

QLabel* takingsIcon(const QString& name, const QColor& colour, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setPixmap(ui::materialPixmap(name, size, colour, parent->devicePixelRatioF()));
    return l;
}

QWidget* payoutRow(const StripePayout& payout, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(payout.isForthcoming() ? QStringLiteral("payoutOnTheWay") : QStringLiteral("payoutPaid"));
    auto* columns = new QHBoxLayout(row);
    columns->setContentsMargins(4, 2, 4, 2);
    const QColor primary = parent->palette().color(QPalette::Highlight);
    columns->addWidget(payout.isForthcoming() ? takingsIcon(QStringLiteral("schedule"), primary, 18, row)
                                              : takingsIcon(QStringLiteral("check_circle"), kHistoryDarkGreen, 18, row));
    // The arrival is turned into local time before its date is taken: on a computer in UK summer
    // time, 23:30 UTC on 30 June shows as 1 July.
    columns->addWidget(historyLabel(takingsLocale().toString(payout.arrival.toLocalTime().date(), QStringLiteral("d MMM yyyy")), row));
    if (!payout.breakdownComplete) {
        QLabel* pending = takingsIcon(QStringLiteral("info_outline"), historyMutedColour(parent), 16, row);
        pending->setObjectName(QStringLiteral("breakdownPending"));
        pending->setToolTip(ui::plainToolTip(QStringLiteral("Fee/refund breakdown not final yet — the net amount is confirmed")));
        columns->addWidget(pending);
    }
    columns->addStretch(1);
    QLabel* amount = historyFigure(money::grouped(payout.amountPence), row);
    historySemiBold(amount);
    if (payout.isForthcoming())
        historyTint(amount, primary);
    columns->addWidget(amount);
    return row;
}

} // namespace

StripeMonthTile::StripeMonthTile(TakingsMonth month, QWidget* parent) : QFrame(parent), month_(std::move(month))
{
    setObjectName(QStringLiteral("stripeMonthTile"));
    // StripeTab::rebuild() reads this property to open the same months again after a redraw.
    setProperty("month", month_.key);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    header_ = new QWidget(this);
    header_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 8, 12, 8);
    auto* titles = new QVBoxLayout;
    // The key has the form yyyy-MM, so "2025-03" becomes 2025-03-01 and is titled "March 2025".
    // The member is read because the parameter has been moved from.
    const QDate first = QDate::fromString(month_.key + QStringLiteral("-01"), Qt::ISODate);
    QLabel* title = historyLabel(takingsLocale().toString(first, QStringLiteral("MMMM yyyy")), header_);
    historySemiBold(title);
    titles->addWidget(title);
    const qsizetype count = month_.days.size();
    QLabel* sub = historyMuted(
        QString::number(count) + QStringLiteral(" trading day") + (count == 1 ? QString() : QStringLiteral("s")), header_);
    sub->setObjectName(QStringLiteral("stripeMonthSubtitle"));
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    QLabel* total = historyLabel(money::grouped(month_.totalPence), header_);
    total->setObjectName(QStringLiteral("stripeMonthTotal"));
    historySemiBold(total);
    historyTint(total, palette().color(QPalette::Highlight));
    row->addWidget(total);
    column->addWidget(header_);
}

void StripeMonthTile::mouseReleaseEvent(QMouseEvent* event)
{
    // A release on the plain header widget is passed up to the tile, with its position in the
    // tile's coordinates, which are also those of header_->geometry(). A release over the day rows
    // falls outside that rectangle and does not fold the tile.
    if (event->button() == Qt::LeftButton && header_->geometry().contains(event->position().toPoint()))
        setExpanded(!expanded_);
    QFrame::mouseReleaseEvent(event);
}

void StripeMonthTile::setExpanded(bool expanded)
{
    expanded_ = expanded;
    // The day rows are made at the first opening and then kept: closing hides them and opening
    // again shows the same ones. A month that stays closed costs no row widgets. month_ does not
    // change after the constructor, so the kept rows cannot go out of date.
    if (expanded && !body_) {
        body_ = new QWidget(this);
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(12, 0, 12, 8);
        for (const auto& [date, amount] : month_.days) {
            auto* row = new QWidget(body_);
            row->setObjectName(QStringLiteral("stripeDayRow"));
            auto* columns = new QHBoxLayout(row);
            columns->setContentsMargins(0, 1, 0, 1);
            columns->addWidget(historyMuted(takingsLocale().toString(date, QStringLiteral("ddd d")), row, false));
            columns->addStretch(1);
            columns->addWidget(historyFigure(money::grouped(amount), row));
            column->addWidget(row);
        }
        layout()->addWidget(body_);
    }
    if (body_)
        body_->setVisible(expanded);
}

PayoutsSection::PayoutsSection(const QList<StripePayout>& payouts, bool loading, const QString& error,
    std::function<void()> retry, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("payoutsSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // An error takes the place of the whole section; while loading, the payouts given so far are
    // still drawn, with a ring beside the heading.
    if (!error.isEmpty()) {
        column->addWidget(historyErrorPane(QStringLiteral("Failed to load Stripe payouts: ") + error, std::move(retry), this));
        return;
    }
    auto* heading = new QHBoxLayout;
    heading->addWidget(takingsIcon(QStringLiteral("account_balance"), palette().color(QPalette::WindowText), 18, this));
    heading->addWidget(ui::boldPlainLabel(QStringLiteral("Payouts to the bank"), this));
    if (loading)
        heading->addWidget(new ui::ProgressRing(14, palette().color(QPalette::Highlight), this));
    heading->addStretch(1);
    column->addLayout(heading);
    const PayoutLists lists = payoutLists(payouts);
    if (!lists.onTheWay.isEmpty()) {
        column->addWidget(historySubHeading(
            QStringLiteral("On the way (") + QString::number(lists.onTheWay.size()) + u')', this));
        for (const StripePayout& payout : lists.onTheWay)
            column->addWidget(payoutRow(payout, this));
    }
    if (!lists.paid.isEmpty()) {
        column->addWidget(historySubHeading(QStringLiteral("Paid (") + QString::number(lists.paid.size()) + u')', this));
        // mid() gives the whole list when it is shorter than kPaidShown. The rows are the front of
        // the list, so the words "most recent" below rely on payoutLists() putting the newest
        // first.
        for (const StripePayout& payout : lists.paid.mid(0, kPaidShown))
            column->addWidget(payoutRow(payout, this));
        if (lists.paid.size() > kPaidShown) {
            // The number 30 is written into the text and has to be changed together with
            // kPaidShown.
            QLabel* more = historyMuted(QStringLiteral("Showing the 30 most recent of ")
                    + QString::number(lists.paid.size()) + u'.',
                this);
            more->setObjectName(QStringLiteral("paidMore"));
            column->addWidget(more);
        }
    }
    // Held back until loading is over, as an empty list before that says nothing about the
    // payouts.
    if (lists.onTheWay.isEmpty() && lists.paid.isEmpty() && !loading)
        column->addWidget(historyEmpty(QStringLiteral("No Stripe payouts yet."), this));
}

StripeTab::StripeTab(std::function<void()> retryTakings, std::function<void()> retryPayouts, QWidget* parent)
    : QWidget(parent), retryTakings_(std::move(retryTakings)), retryPayouts_(std::move(retryPayouts))
{
    setObjectName(QStringLiteral("stripeTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new HistoryList(this);
    column->addWidget(list_);
    rebuild();
}

void StripeTab::present(const state::AsyncValue<StripeDailyTakings>& takings, const state::AsyncValue<QList<StripePayout>>& payouts)
{
    takings_ = takings;
    payouts_ = payouts;
    redraw();
}

void StripeTab::redraw()
{
    // A tab behind another one is not visible, so several updates in a row just set the flag and
    // cost one rebuild when the tab is opened.
    stale_ = !isVisible();
    if (!stale_)
        rebuild();
}

void StripeTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Qt marks the widget visible before it sends this event, so redraw() finds isVisible() true,
    // rebuilds and clears the flag.
    if (stale_)
        redraw();
}

void StripeTab::rebuild()
{
    // The tiles are about to be replaced, so the open months have to be noted by key before
    // restart() begins the list again.
    QSet<QString> opened;
    for (const StripeMonthTile* tile : list_->content()->findChildren<StripeMonthTile*>()) {
        if (tile->isExpanded())
            opened.insert(tile->property("month").toString());
    }
    QVBoxLayout* column = list_->restart();
    QWidget* host = list_->content();
    // This pane is for loading with no value yet; during a refresh the old takings stay on screen.
    // An error, by contrast, replaces them even if a value is still held.
    if (!takings_.hasValue() && takings_.isLoading()) {
        column->addWidget(historyLoading(QStringLiteral("Loading Stripe takings…"), host), 1);
        list_->finish(false);
        return;
    }
    if (takings_.hasError()) {
        column->addWidget(historyErrorPane(QStringLiteral("Failed to load Stripe takings: ") + takings_.error(), retryTakings_, host), 1);
        list_->finish(false);
        return;
    }
    column->addWidget(historyNote(QStringLiteral("The shop's own card reader. No channel breakdown — this account is "
                                                 "terminal-only, so every sale is in person by definition."),
        false, host));
    const QList<TakingsMonth> months = takingsByMonth(takings_.valueOr({}));
    if (months.isEmpty())
        column->addWidget(historyEmpty(QStringLiteral("No Stripe takings recorded yet."), host));
    for (const TakingsMonth& month : months) {
        auto* tile = new StripeMonthTile(month, host);
        // Opening a tile builds its day rows, so just the months that were open pay for them. A
        // month that was not there before starts closed.
        if (opened.contains(month.key))
            tile->setExpanded(true);
        column->addWidget(tile);
    }
    auto* line = new QFrame(host);
    line->setFrameShape(QFrame::HLine);
    column->addWidget(line);
    // The payouts bring their own loading and error states, so their failure leaves the month
    // tiles above untouched. An empty error string is what the section takes as no error.
    column->addWidget(new PayoutsSection(payouts_.valueOr({}), payouts_.isLoading(),
        payouts_.hasError() ? payouts_.error() : QString(), retryPayouts_, host));
    list_->finish();
}

ReconcileRow::ReconcileRow(const ReconcileDay& day, bool compact, QWidget* parent) : QFrame(parent)
{
    // The same row serves both lists: in the compact form the flags are ignored, even if the day
    // has some, so neither the tint nor the messages are drawn.
    const bool flagged = !compact && !day.flags.isEmpty();
    setObjectName(compact ? QStringLiteral("reconcileCompactRow") : QStringLiteral("reconcileFlaggedRow"));
    setProperty("day", day.date.date());
    if (flagged) {
        // Without automatic filling the Window colour of the palette would not be painted behind
        // the labels.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, statusTint(design::statusThemeOf(parent->palette()), StatusTone::bad, 0.5));
        setPalette(p);
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 3, 8, 3);
    column->setSpacing(2);
    auto* figures = new QHBoxLayout;
    QLabel* date = historyLabel(takingsLocale().toString(day.date.date(), QStringLiteral("ddd d MMM")), this);
    // The 88 recurs as the left margin of the lines below, so that they start under the figures
    // and not under the date.
    date->setFixedWidth(88);
    figures->addWidget(date);
    QLabel* recorded = historyFigure(money::grouped(day.appCardSalesPence), this);
    recorded->setObjectName(QStringLiteral("appCardSales"));
    if (day.tillCashPence && *day.tillCashPence > 0)
        recorded->setToolTip(ui::plainToolTip(QStringLiteral("After ") + money::grouped(*day.tillCashPence)
            + QStringLiteral(" of cash taken at the till that day")));
    figures->addWidget(recorded, 1);
    QLabel* charged = historyFigure(money::grouped(day.stripeChargedPence), this);
    charged->setObjectName(QStringLiteral("stripeCharged"));
    historyTint(charged, palette().color(QPalette::Highlight));
    figures->addWidget(charged, 1);
    // A count of 0 leaves the cell blank but keeps the label, so the column after it stays in
    // place.
    QLabel* units = historyMuted(day.zeroedUnits >= 1 ? QString::number(day.zeroedUnits) + QStringLiteral(" units") : QString(), this);
    units->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(units, 1);
    QLabel* custom = historyMuted(money::grouped(day.customSaleRevenuePence), this);
    custom->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    figures->addWidget(custom, 1);
    column->addLayout(figures);
    // At most one of the two lines is shown. Known cash of 2500 pence gives the first; a day
    // without known cash gives the second if tillCashUnknown is set and the recorded sales are
    // above 0; a known 0 with the flag unset gives neither.
    if (day.tillCashPence && *day.tillCashPence > 0) {
        QLabel* cash = historyMuted(money::grouped(*day.tillCashPence) + QStringLiteral(" till cash taken off the recorded sales"), this);
        cash->setObjectName(QStringLiteral("tillCash"));
        cash->setContentsMargins(88, 0, 0, 0);
        column->addWidget(cash);
    } else if (day.tillCashUnknown && day.appCardSalesPence > 0) {
        QLabel* unknown = historyMuted(QStringLiteral("Till cash not known: the till settlements are still loading or "
                                                      "could not be read, so no shortfall is flagged."),
            this);
        unknown->setObjectName(QStringLiteral("tillCashUnknown"));
        unknown->setContentsMargins(88, 0, 0, 0);
        unknown->setWordWrap(true);
        column->addWidget(unknown);
    }
    if (!flagged)
        return;
    for (const ReconcileFlag& flag : day.flags) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(88, 0, 0, 0);
        line->addWidget(takingsIcon(QStringLiteral("warning_amber"), kHistoryAmber, 16, this), 0, Qt::AlignTop);
        QLabel* message = historySmall(flag.message(), this);
        message->setObjectName(QStringLiteral("flagMessage"));
        message->setWordWrap(true);
        line->addWidget(message, 1);
        column->addLayout(line);
    }
}

ReconcileTab::ReconcileTab(std::function<void()> retry, QWidget* parent) : QWidget(parent), retry_(std::move(retry))
{
    setObjectName(QStringLiteral("reconcileTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new HistoryList(this);
    column->addWidget(list_);
    rebuild();
}

void ReconcileTab::present(const state::AsyncValue<ChannelHistory>& channels, const state::AsyncValue<StripeDailyTakings>& takings,
    const state::AsyncValue<QList<PosSettlement>>& settlements, const QDate& since)
{
    since_ = since;
    channels_ = channels;
    takings_ = takings;
    settlements_ = settlements;
    redraw();
}

void ReconcileTab::redraw()
{
    stale_ = !isVisible();
    if (!stale_)
        rebuild();
}

void ReconcileTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_)
        redraw();
}

void ReconcileTab::rebuild()
{
    QVBoxLayout* column = list_->restart();
    QWidget* host = list_->content();
    // Either side still loading holds back the comparison, since half the figures would show false
    // differences. This pane also comes up during a refresh, where StripeTab keeps its old rows.
    // The settlements are not waited for.
    if (channels_.isLoading() || takings_.isLoading()) {
        column->addWidget(historyLoading(QStringLiteral("Comparing Shopify against Stripe…"), host), 1);
        list_->finish(false);
        return;
    }
    if (channels_.hasError()) {
        column->addWidget(historyErrorPane(QStringLiteral("Channel data unavailable: ") + channels_.error(), retry_, host), 1);
        list_->finish(false);
        return;
    }
    // The till's cash of each day of the year it has a settlement for; unknown while the
    // settlements load or when they could not be read.
    std::optional<QMap<QString, qint64>> tillCash;
    // A loaded but empty list gives an empty map, meaning that the cash is known and there are no
    // settlements; no value leaves the optional unset, meaning unknown.
    if (const QList<PosSettlement>* settlements = settlements_.valueOrNull()) {
        tillCash.emplace();
        // The map holds one settlement per date; a later one of the same date replaces the
        // earlier.
        for (const PosSettlement& settlement : *settlements)
            tillCash->insert(settlement.date, settlement.cashSalesPence);
    }
    const QList<ReconcileDay> days = reconcileDays(channels_.valueOr({}), takings_.valueOr({}), tillCash, since_);
    // These point into days, which is const and lives until the function returns; ReconcileRow
    // takes what it needs in its constructor and keeps no pointer.
    QList<const ReconcileDay*> flagged;
    for (const ReconcileDay& day : days) {
        if (!day.flags.isEmpty())
            flagged.append(&day);
    }
    if (!flagged.isEmpty())
        column->addWidget(historyNote(QString::number(flagged.size()) + QStringLiteral(" day")
                + (flagged.size() == 1 ? QString() : QStringLiteral("s"))
                + QStringLiteral(" need a look. Nothing has been altered — these are for you to check."),
            true, host));
    else
        column->addWidget(historyNote(QStringLiteral("No discrepancies found. A £0.00 bar-tab order alongside its "
                                                     "custom sale is normal and is not flagged."),
            false, host));
    if (days.isEmpty()) {
        column->addWidget(historyEmpty(QStringLiteral("Nothing to reconcile yet."), host));
        list_->finish();
        return;
    }
    // Flagged days are drawn first and without a limit, so an old one is seen even when it lies
    // beyond kDaysShown below.
    for (const ReconcileDay* day : flagged)
        column->addWidget(new ReconcileRow(*day, false, host));
    if (!flagged.isEmpty()) {
        auto* line = new QFrame(host);
        line->setFrameShape(QFrame::HLine);
        column->addWidget(line);
    }
    column->addWidget(historySubHeading(QStringLiteral("All days"), host));
    // Flagged days can appear here a second time, in the compact form. The front of the list is
    // shown, so "most recent" relies on reconcileDays() giving the newest first: with 100 days and
    // a limit of 60, 60 rows and the closing line are drawn.
    for (const ReconcileDay& day : days.mid(0, kDaysShown))
        column->addWidget(new ReconcileRow(day, true, host));
    if (days.size() > kDaysShown) {
        // The 60 in the text has to follow kDaysShown.
        QLabel* more = historyMuted(QStringLiteral("Showing the 60 most recent of ") + QString::number(days.size())
                + QStringLiteral(" days. Every flagged day is listed above regardless."),
            host);
        more->setObjectName(QStringLiteral("reconcileMore"));
        column->addWidget(more);
    }
    list_->finish();
}

} // namespace ravelin::sales
