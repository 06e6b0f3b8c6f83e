#pragma once

#include "models/online_store/shopify_order.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// The customer-orders tile's figures: the orders of a chosen period counted by
// fulfilment status, and the unfulfilled ones by where they ship from.
namespace ravelin {

// The tile's date filter; filtered while it has a start or an end.
struct OrderPeriod {
    std::optional<QDateTime> start;
    // Orders after 23:59:59 of its calendar day are left out.
    std::optional<QDateTime> end;
    // Shown in place of the dates.
    std::optional<QString> label;

    bool isFiltered() const { return start || end; }
    bool operator==(const OrderPeriod&) const = default;
};

// The quick periods of the tile's menu by key ("week", "month", "3month", "6month",
// "ytd"), rolling back from now and keeping its time of day; none for another key.
std::optional<OrderPeriod> quickOrderPeriod(const QString& key, const QDateTime& now);
// A range picked in the calendar: its two days from 00:00, without a label.
OrderPeriod pickedOrderPeriod(QDate first, QDate last);
QList<ShopifyOrder> ordersInPeriod(const QList<ShopifyOrder>& orders, const OrderPeriod& period);

struct OrderBreakdown {
    static constexpr int kLocationsShown = 5;
    int unfulfilled = 0;
    int scheduled = 0;
    int fulfilled = 0;
    int cancelled = 0;
    int other = 0;
    // The unfulfilled orders per fulfilment location ("Unknown" without one), the
    // largest counts first, at most kLocationsShown.
    QList<QPair<QString, int>> unfulfilledByLocation;
    bool operator==(const OrderBreakdown&) const = default;
};
OrderBreakdown orderBreakdown(const QList<ShopifyOrder>& orders);

// The line under the tile's header: the period's label, else its two days
// ("dd/MM/yyyy – dd/MM/yyyy", "…" for a side not set); unfiltered, the span of the
// orders held, one date when the newest is the oldest; none for no orders.
std::optional<QString> orderPeriodLine(const OrderPeriod& period, const QList<ShopifyOrder>& held);

} // namespace ravelin
