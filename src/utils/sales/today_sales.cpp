#include "utils/sales/today_sales.h"

#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

qint64 TodaySalesSummary::totalValue() const { return pence::add(onlineValue, inShopValue); }

TodaySalesSummary summariseTodaysSales(const QList<ShopifyOrder>& orders, const QDateTime& fetchedAt)
{
    TodaySalesSummary summary;
    for (const ShopifyOrder& order : orders) {
        const QString financial = order.displayFinancialStatus.toUpper();
        if (financial == QLatin1String("VOIDED") || financial == QLatin1String("REFUNDED"))
            continue;
        const qint64 value = penceOf(order.totalPrice);
        if (order.isOnlineSale()) {
            ++summary.onlineOrders;
            summary.onlineValue = pence::add(summary.onlineValue, value);
        } else {
            ++summary.inShopOrders;
            summary.inShopValue = pence::add(summary.inShopValue, value);
        }
    }
    summary.fetchedAt = fetchedAt;
    return summary;
}

QString salesFiguresAge(const QDateTime& fetchedAt, const QDateTime& now)
{
    const qint64 seconds = std::max<qint64>(0, fetchedAt.secsTo(now));
    if (seconds < 60)
        return QStringLiteral("Just now");
    if (seconds < 3600)
        return QStringLiteral("%1m ago").arg(seconds / 60);
    return QStringLiteral("%1h ago").arg(seconds / 3600);
}

} // namespace ravelin
