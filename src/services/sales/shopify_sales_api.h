#pragma once

#include "models/sales/daily_channel_sales.h"
#include "models/sales/sales_aggregates.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin {

class ShopifyClient;

// The sales reports read from the online store's orders: takings by day, by channel
// and by hour, the units each variant sells and the day of the first order.
class ShopifySalesApi {
public:
    explicit ShopifySalesApi(std::shared_ptr<ShopifyClient> client) : client_(std::move(client)) {}

    // The address of the store the reads come from, which caches of them keep beside.
    const QString& storeUrl() const;

    // The date ranges are read in calendar-month windows from the local midnight of the
    // first of the start date's month to the last second of the end date's local day;
    // each order counts on the local day of its creation (keys are local midnights), so
    // every day of the maps is whole and none lies outside the windows. Cancelled and
    // refunded orders count at their full total. Totals are read to the penny and summed
    // in pence.
    QCoro::Task<QMap<QDateTime, double>> fetchDailySalesByDate(QDate start, QDate end);
    // Each order's first 50 lines are costed; a day's cost of goods is rounded once, to
    // the penny. An order of more than 10 lines has the rest read by a query of its own.
    QCoro::Task<QMap<QDateTime, DailyChannelSales>> fetchDailySalesByChannel(QDate start, QDate end, CostLookup cost);
    // The same two of the orders created from the moment on, in one window (not whole
    // months): the days from the moment's local day, complete when it is a local midnight.
    QCoro::Task<QMap<QDateTime, double>> fetchDailySalesSince(QDateTime since);
    QCoro::Task<QMap<QDateTime, DailyChannelSales>> fetchDailySalesByChannelSince(QDateTime since, CostLookup cost);
    // Orders whose total is not 0, in window order and oldest first within a window.
    QCoro::Task<QList<HourlySale>> fetchSalesForHourly(QDate start, QDate end);
    // Units of each variant on paid orders created after the moment.
    QCoro::Task<QMap<QString, qint64>> fetchVariantVelocity(QDateTime since);
    // The local day of the store's oldest order; none when it has none.
    QCoro::Task<std::optional<QDateTime>> fetchFirstOrderDate();
    // The search texts of the monthly windows from the start date's month to the end
    // date, each from a local midnight to the second before one, written in UTC.
    static QStringList salesWindows(QDate start, QDate end);
    // Where the windows of a range from the start date begin: the local midnight of the
    // first of its month.
    static QDateTime windowsStart(QDate start);

private:
    QCoro::Task<QMap<QDateTime, double>> dailySalesIn(QStringList windows);
    QCoro::Task<QMap<QDateTime, DailyChannelSales>> channelSalesIn(QStringList windows, CostLookup cost);

    std::shared_ptr<ShopifyClient> client_;
};

} // namespace ravelin
