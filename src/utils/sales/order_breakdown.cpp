/*
 * Selects orders by period, counts them by fulfilment state and words the period for display.
 * quickOrderPeriod or pickedOrderPeriod makes an OrderPeriod, ordersInPeriod applies it, and
 * orderBreakdown counts whatever orders it is given. orderPeriodLine describes the period itself,
 * or the span of the held orders when no period is set.
 */
#include "utils/sales/order_breakdown.h"

#include <QHash>

#include <algorithm>

namespace ravelin {

namespace {

const QString kOrderDayFormat = QStringLiteral("dd/MM/yyyy");

QString orderDayText(const QDateTime& time) { return time.toLocalTime().toString(kOrderDayFormat); }

// Expects upper-case text, which orderBreakdown prepares. An order with no status at all counts as
// waiting.
bool awaitsFulfilment(const QString& fulfilment)
{
    return fulfilment.isEmpty() || fulfilment == QLatin1String("UNFULFILLED") || fulfilment == QLatin1String("OPEN")
        || fulfilment == QLatin1String("PENDING_FULFILLMENT");
}

} // namespace

std::optional<OrderPeriod> quickOrderPeriod(const QString& key, const QDateTime& now)
{
    // A day here is 86400 seconds back from now, so the period starts at a moment and not at
    // midnight: "week" asked for at 15:00 starts at 15:00 seven days earlier, whatever its label
    // suggests.
    const auto rolling = [&now](qint64 days, const char* label) {
        return OrderPeriod{now.addSecs(-days * 86400), now, QString::fromUtf8(label)};
    };
    if (key == QLatin1String("week"))
        return rolling(7, "This week");
    if (key == QLatin1String("month"))
        return rolling(30, "Last 30 days");
    if (key == QLatin1String("3month"))
        return rolling(90, "Last 3 months");
    if (key == QLatin1String("6month"))
        return rolling(180, "Last 6 months");
    if (key == QLatin1String("ytd"))
        return OrderPeriod{QDateTime(QDate(now.date().year(), 1, 1), QTime(0, 0)), now, QStringLiteral("Year to date")};
    return std::nullopt;
}

OrderPeriod pickedOrderPeriod(QDate first, QDate last)
{
    // The end is the midnight that opens the last day; ordersInPeriod stretches it over that day.
    // Without a label, orderPeriodLine writes out the two dates.
    return {QDateTime(first, QTime(0, 0)), QDateTime(last, QTime(0, 0)), std::nullopt};
}

QList<ShopifyOrder> ordersInPeriod(const QList<ShopifyOrder>& orders, const OrderPeriod& period)
{
    if (!period.isFiltered())
        return orders;
    // The end day's last moment: the local midnight after it, less one second, found by
    // calendar date so a clock change on that day is kept.
    const std::optional<QDateTime> endOfDay = period.end
        ? std::optional<QDateTime>(QDateTime(period.end->toLocalTime().date().addDays(1), QTime(0, 0)).addSecs(-1))
        : std::nullopt;
    QList<ShopifyOrder> kept;
    for (const ShopifyOrder& order : orders) {
        // The start is compared as the exact moment, while the end is widened to its whole day.
        // Either bound may be absent, which leaves that side open.
        if (period.start && order.createdAt < *period.start)
            continue;
        if (endOfDay && order.createdAt > *endOfDay)
            continue;
        kept.append(order);
    }
    return kept;
}

OrderBreakdown orderBreakdown(const QList<ShopifyOrder>& orders)
{
    OrderBreakdown breakdown;
    QHash<QString, int> byLocation;
    QStringList firstSeen;
    for (const ShopifyOrder& order : orders) {
        const QString fulfilment = order.displayFulfillmentStatus.toUpper();
        const QString financial = order.displayFinancialStatus.toUpper();
        if (awaitsFulfilment(fulfilment)) {
            // Refunds and voids are looked at only for orders still waiting. One that was
            // fulfilled and later refunded still counts as fulfilled.
            if (financial == QLatin1String("REFUNDED") || financial == QLatin1String("PARTIALLY_REFUNDED")
                || financial == QLatin1String("VOIDED")) {
                ++breakdown.cancelled;
                continue;
            }
            ++breakdown.unfulfilled;
            const QString location = order.fulfillmentLocationName.value_or(QStringLiteral("Unknown"));
            // This test has to come before the count goes up, because operator[] creates the entry
            // and the location would then never be listed.
            if (!byLocation.contains(location))
                firstSeen.append(location);
            ++byLocation[location];
        } else if (fulfilment == QLatin1String("FULFILLED") || fulfilment == QLatin1String("PARTIALLY_FULFILLED")) {
            ++breakdown.fulfilled;
        } else if (fulfilment == QLatin1String("ON_HOLD")) {
            ++breakdown.scheduled;
        } else if (fulfilment == QLatin1String("RESTOCKED")) {
            ++breakdown.cancelled;
        } else {
            ++breakdown.other;
        }
    }
    for (const QString& location : firstSeen)
        breakdown.unfulfilledByLocation.append({location, byLocation.value(location)});
    // QHash has no order of its own, so the list is built as first seen, and the stable sort keeps
    // that order on ties: counts of 3, 5 and 3 come out as the second, the first, then the third.
    std::stable_sort(breakdown.unfulfilledByLocation.begin(), breakdown.unfulfilledByLocation.end(),
        [](const QPair<QString, int>& a, const QPair<QString, int>& b) { return a.second > b.second; });
    // Cut only after sorting, so the largest stay. breakdown.unfulfilled still includes the orders
    // of locations dropped here.
    if (breakdown.unfulfilledByLocation.size() > OrderBreakdown::kLocationsShown)
        breakdown.unfulfilledByLocation.resize(OrderBreakdown::kLocationsShown);
    return breakdown;
}

std::optional<QString> orderPeriodLine(const OrderPeriod& period, const QList<ShopifyOrder>& held)
{
    const QString between = QStringLiteral(" \u2013 ");
    if (period.isFiltered()) {
        // A label takes the place of the dates, so quick periods show their name.
        if (period.label)
            return *period.label;
        const QString missing = QStringLiteral("\u2026");
        return (period.start ? orderDayText(*period.start) : missing) + between
            + (period.end ? orderDayText(*period.end) : missing);
    }
    if (held.isEmpty())
        return std::nullopt;
    // The orders may come in any order, but the list must not be empty, as both results are
    // dereferenced; the return above sees to that.
    const auto [oldest, newest] = std::minmax_element(held.cbegin(), held.cend(),
        [](const ShopifyOrder& a, const ShopifyOrder& b) { return a.createdAt < b.createdAt; });
    if (oldest->createdAt == newest->createdAt)
        return orderDayText(oldest->createdAt);
    return orderDayText(oldest->createdAt) + between + orderDayText(newest->createdAt);
}

} // namespace ravelin
