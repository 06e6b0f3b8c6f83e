#pragma once

#include "models/online_store/shopify_order.h"

#include <QDateTime>
#include <QList>
#include <QString>

// Today's takings split into online and in-shop orders, in whole pence.
namespace ravelin {

struct TodaySalesSummary {
    int onlineOrders = 0;
    qint64 onlineValue = 0;
    // The till's and every other channel's.
    int inShopOrders = 0;
    qint64 inShopValue = 0;
    QDateTime fetchedAt;

    int totalOrders() const { return onlineOrders + inShopOrders; }
    qint64 totalValue() const;
    bool operator==(const TodaySalesSummary&) const = default;
};

// Every order but the voided and refunded ones, at its full total (a partly refunded
// order too; a total that does not read counts 0), online when the order is an online sale.
TodaySalesSummary summariseTodaysSales(const QList<ShopifyOrder>& orders, const QDateTime& fetchedAt);

// "Just now", "12m ago", "3h ago": how old the figures are.
QString salesFiguresAge(const QDateTime& fetchedAt, const QDateTime& now);

} // namespace ravelin
