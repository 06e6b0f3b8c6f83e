/*
 * Shows the sales history as a list of month tiles, or a single loading, error or empty view in
 * its place. present stores the data and redraw rebuilds the list, at once if the tab is visible
 * and otherwise at its next showing. The first months are drawn directly and the rest in batches
 * from zero-length timers, so that a long history is not built in one go.
 */
#include "screens/finance/sales/shopify_tab.h"

#include "screens/finance/sales/history_list.h"
#include "screens/finance/sales/history_month_tile.h"
#include "screens/finance/sales/history_panels.h"
#include "utils/calendar_days.h"
#include "utils/sales/history_months.h"

#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace ravelin::sales {

namespace {

// About a screen of months: the tab shows these first, then as many on each later turn.
constexpr qsizetype kMonthsDrawnAtOnce = 12;

} // namespace

ShopifyTab::ShopifyTab(std::function<void()> retry, QWidget* parent) : QWidget(parent), retry_(std::move(retry))
{
    setObjectName(QStringLiteral("shopifyTab"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    list_ = new HistoryList(this);
    column->addWidget(list_);
    rebuild();
}

void ShopifyTab::present(const state::AsyncValue<SalesHistory>& history, const state::AsyncValue<ChannelHistory>& channels,
    const QList<CashFlowDay>& cashFlow)
{
    history_ = history;
    channels_ = channels;
    cashFlow_ = cashFlow;
    redraw();
}

void ShopifyTab::redraw()
{
    // A hidden tab is only marked, so several updates in a row cost one rebuild when it is shown.
    stale_ = !isVisible();
    if (!stale_)
        rebuild();
}

void ShopifyTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (stale_)
        redraw();
}

QList<MonthTile*> ShopifyTab::monthTiles() const
{
    return list_->content()->findChildren<MonthTile*>(QString(), Qt::FindDirectChildrenOnly);
}

void ShopifyTab::rebuild()
{
    // Timers already waiting carry the earlier number and do nothing, so an old batch cannot land
    // in the new list.
    ++generation_;
    pending_.clear();
    // Which months are open is saved before the list is restarted. Months not drawn yet have no
    // tile and keep their entry in opened_.
    for (const MonthTile* tile : monthTiles()) {
        const QString key = tile->property("month").toString();
        if (tile->isExpanded())
            opened_.insert(key);
        else
            opened_.remove(key);
    }
    QVBoxLayout* column = list_->restart();
    QWidget* host = list_->content();
    // A reload that still holds a value does not stop here.
    if (!history_.hasValue() && history_.isLoading()) {
        column->addWidget(historyLoading(QStringLiteral("Loading sales history…"), host), 1);
        list_->finish(false);
        return;
    }
    if (history_.hasError()) {
        column->addWidget(historyErrorPane(QStringLiteral("Failed to load sales history: ") + history_.error(), retry_, host), 1);
        list_->finish(false);
        return;
    }
    const QList<HistoryMonthGroup> groups = groupHistoryByMonth(cashFlow_);
    if (groups.isEmpty()) {
        column->addWidget(historyEmpty(QStringLiteral("No sales history available yet."), host));
        column->addStretch(1);
        list_->finish(false);
        return;
    }
    if (channels_.isLoading())
        column->addWidget(historyNote(QStringLiteral("Loading the channel breakdown…"), false, host));
    else if (channels_.hasError())
        column->addWidget(historyNote(QStringLiteral("Channel breakdown unavailable — showing blended totals only. (")
                + channels_.error() + u')',
            true, host));
    pendingChannels_ = channels_.valueOr({});
    // Of 30 months, 12 are drawn here, then 12 and 6 on later turns.
    const int now = int(std::min<qsizetype>(groups.size(), kMonthsDrawnAtOnce));
    // An index of -1 appends at the end of the layout.
    for (int i = 0; i < now; ++i)
        addMonthTile(groups[i], -1);
    list_->finish();
    pending_ = groups.mid(now);
    if (!pending_.isEmpty())
        addPendingMonthsLater();
}

void ShopifyTab::addMonthTile(const HistoryMonthGroup& group, int at)
{
    auto* tile = new MonthTile(group, pendingChannels_, list_->content());
    if (opened_.contains(CalendarDays::monthText(group.month)))
        tile->setExpanded(true);
    auto* column = static_cast<QVBoxLayout*>(list_->content()->layout());
    column->insertWidget(at, tile);
}

void ShopifyTab::addPendingMonths()
{
    auto* column = static_cast<QVBoxLayout*>(list_->content()->layout());
    const int count = int(std::min<qsizetype>(pending_.size(), kMonthsDrawnAtOnce));
    // Before the gap and the stretch that end the list.
    const int at = column->count() - 2;
    // Counting up from at keeps the months in order: with 12 tiles, a gap and a stretch, at is 12.
    for (int i = 0; i < count; ++i)
        addMonthTile(pending_[i], at + i);
    pending_.remove(0, count);
    if (pending_.isEmpty()) {
        pendingChannels_ = {};
        return;
    }
    addPendingMonthsLater();
}

void ShopifyTab::addPendingMonthsLater()
{
    // A zero timer lets waiting events, such as painting, run between batches, and with the tab as
    // context it does not fire once the tab is gone.
    QTimer::singleShot(0, this, [this, generation = generation_] {
        if (generation == generation_)
            addPendingMonths();
    });
}

} // namespace ravelin::sales
