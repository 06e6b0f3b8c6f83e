#pragma once

#include "models/payables/cash_flow_day.h"
#include "providers/sales/sales_by_channel_provider.h"
#include "providers/sales/sales_history_provider.h"
#include "state/async_value.h"
#include "utils/sales/history_months.h"

#include <QSet>
#include <QWidget>

#include <functional>

namespace ravelin::sales {

class HistoryList;
class MonthTile;

// The Shopify tab: the past days of the cash flow month by month, with the channel
// split of the online store's sales, drawn from the sales history, the channel history
// and the cash flow given; months the user opened stay open when it is drawn again.
class ShopifyTab : public QWidget {
    Q_OBJECT
public:
    explicit ShopifyTab(std::function<void()> retry, QWidget* parent = nullptr);

    void present(const state::AsyncValue<SalesHistory>& history, const state::AsyncValue<ChannelHistory>& channels,
        const QList<CashFlowDay>& cashFlow);
    QList<MonthTile*> monthTiles() const;
    HistoryList* list() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    // Drawn now when shown, else when next shown.
    void redraw();
    // Adds the next months not yet drawn, then asks for a later turn while any are left.
    void addPendingMonths();
    void addPendingMonthsLater();
    void addMonthTile(const HistoryMonthGroup& group, int at);

    bool stale_ = false;
    // The months below the first screen, drawn on later turns so the tab opens at once;
    // each drawing of the tab starts a new generation and drops the old one's.
    QList<HistoryMonthGroup> pending_;
    ChannelHistory pendingChannels_;
    int generation_ = 0;

    std::function<void()> retry_;
    state::AsyncValue<SalesHistory> history_;
    state::AsyncValue<ChannelHistory> channels_;
    QList<CashFlowDay> cashFlow_;
    QSet<QString> opened_;
    HistoryList* list_ = nullptr;
};

} // namespace ravelin::sales
