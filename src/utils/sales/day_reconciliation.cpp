#include "utils/sales/day_reconciliation.h"

#include "utils/calendar_days.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

ReconcileDay reconcileDay(
    const QDateTime& date, const DailyChannelSales& sales, double stripeCharged, std::optional<qint64> tillCashPence)
{
    ReconcileDay day;
    day.date = date;
    const qint64 recorded = pence::fromPounds(sales.barTab) + pence::fromPounds(sales.posSale);
    day.tillCashPence = tillCashPence;
    day.appCardSalesPence = std::max<qint64>(0, recorded - tillCashPence.value_or(0));
    day.stripeChargedPence = pence::fromPounds(stripeCharged);
    day.zeroedUnits = sales.appZeroedUnits;
    day.customSaleRevenuePence = pence::fromPounds(sales.customSaleRevenue);
    // Units on £0.00 orders are paid for by a custom sale or a card sale of the day; the
    // cash of the till counts as money taken too.
    if (day.zeroedUnits > 0 && day.customSaleRevenuePence <= 0 && recorded <= 0)
        day.flags.append({QString::number(day.zeroedUnits)
            + QStringLiteral(" unit(s) came off stock on £0.00 bar-tab orders, but no custom sale was rung up on the "
                             "till and no card payment was taken. The money for these may never have been collected.")});
    const qint64 difference = day.stripeChargedPence - day.appCardSalesPence;
    if (difference > kReconcileTolerancePence) {
        day.flags.append({QStringLiteral("Stripe charged ") + money::pounds(day.stripeChargedPence)
            + QStringLiteral(" but only ") + money::pounds(day.appCardSalesPence)
            + QStringLiteral(" was recorded on the app's channel — a difference of ") + money::pounds(difference)
            + QStringLiteral(". A card sale may not have reached Shopify, so stock could be overstated.")});
    } else if (-difference > kReconcileTolerancePence && day.appCardSalesPence > 0) {
        day.flags.append({money::pounds(day.appCardSalesPence)
            + QStringLiteral(" was recorded on the app's channel but Stripe only charged ")
            + money::pounds(day.stripeChargedPence) + QStringLiteral(" — a shortfall of ") + money::pounds(-difference)
            + QStringLiteral(". Check whether a payment failed or was taken another way.")});
    }
    return day;
}

QList<ReconcileDay> reconcileDays(const QMap<QDateTime, DailyChannelSales>& channels,
    const StripeDailyTakings& takings, const QMap<QString, qint64>& tillCashByDay, const QDate& since)
{
    QMap<QDate, DailyChannelSales> byDate;
    for (auto it = channels.lowerBound(QDateTime(since, QTime(0, 0))); it != channels.cend(); ++it)
        byDate.insert(it.key().date(), it.value());
    QList<QDate> dates = byDate.keys();
    for (auto it = takings.lowerBound(since); it != takings.cend(); ++it) {
        if (!byDate.contains(it.key()))
            dates.append(it.key());
    }
    std::sort(dates.begin(), dates.end(), std::greater<>());
    // The settlements' days read once, so each day is looked up by its date.
    QMap<QDate, qint64> tillCash;
    for (auto it = tillCashByDay.cbegin(); it != tillCashByDay.cend(); ++it)
        tillCash.insert(QDate::fromString(it.key(), Qt::ISODate), it.value());
    QList<ReconcileDay> days;
    days.reserve(dates.size());
    for (const QDate& date : dates) {
        const auto cash = tillCash.constFind(date);
        days.append(reconcileDay(QDateTime(date, QTime(0, 0)), byDate.value(date), takings.value(date),
            cash == tillCash.cend() ? std::nullopt : std::optional<qint64>(*cash)));
    }
    return days;
}

QList<TakingsMonth> takingsByMonth(const StripeDailyTakings& takings)
{
    QMap<QString, TakingsMonth> byKey;
    for (auto it = takings.cbegin(); it != takings.cend(); ++it) {
        const QString key = CalendarDays::monthText(QDateTime(it.key(), QTime(0, 0)));
        TakingsMonth& month = byKey[key];
        month.key = key;
        const qint64 amount = pence::fromPounds(it.value());
        month.totalPence += amount;
        month.days.prepend({it.key(), amount});
    }
    QList<TakingsMonth> months;
    for (auto it = byKey.cend(); it != byKey.cbegin();)
        months.append(*--it);
    return months;
}

PayoutLists payoutLists(const QList<StripePayout>& payouts)
{
    PayoutLists lists;
    for (const StripePayout& payout : payouts) {
        if (payout.isForthcoming())
            lists.onTheWay.append(payout);
        else if (payout.status == StripePayoutStatus::paid)
            lists.paid.append(payout);
    }
    std::stable_sort(lists.onTheWay.begin(), lists.onTheWay.end(),
        [](const StripePayout& a, const StripePayout& b) { return a.arrival < b.arrival; });
    std::stable_sort(lists.paid.begin(), lists.paid.end(),
        [](const StripePayout& a, const StripePayout& b) { return a.arrival > b.arrival; });
    return lists;
}

} // namespace ravelin
