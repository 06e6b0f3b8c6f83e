#pragma once

#include "models/sales/daily_channel_sales.h"
#include "providers/sales/daily_sales_notifier.h"
#include "state/provider.h"

#include <QDateTime>
#include <QMap>
#include <QString>

namespace ravelin {

// Each local calendar day's online-store orders split by channel, with the cost of the
// goods sold and how far it can be trusted.
using ChannelHistory = QMap<QDateTime, DailyChannelSales>;

// The daily sales by channel, kept under "by_channel_data_v2", "by_channel_cached_at_v2"
// and "by_channel_store_url_v2" of the box "sales_history". Every fetch reads from the
// newest kept day less 7 days, never from further back than 24 months (which a first
// fetch reads), costing each sold line from the whole catalogue with the accounting
// settings' bar identity and bar pricing; a fetched day replaces its kept record whole.
class SalesByChannelNotifier : public DailySalesNotifier<DailyChannelSales> {
    Q_OBJECT
public:
    static inline const QString kDataKey = QStringLiteral("by_channel_data_v2");
    static inline const QString kCachedAtKey = QStringLiteral("by_channel_cached_at_v2");
    static inline const QString kStoreUrlKey = QStringLiteral("by_channel_store_url_v2");

    SalesByChannelNotifier();

protected:
    QCoro::Task<ChannelHistory> fetch(
        state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, ChannelHistory base) override;
    QCoro::Task<ChannelHistory> fetchSince(
        state::ProviderContainer& container, std::shared_ptr<ShopifySalesApi> api, QDateTime since) override;
};
extern const state::NotifierProvider<SalesByChannelNotifier> salesByChannelProvider;

// The channel history summed by month ("yyyy-MM"), recomputed whenever it changes; empty
// while it has no value or has failed.
extern const state::Provider<QMap<QString, DailyChannelSales>> salesByChannelByMonthProvider;

} // namespace ravelin
