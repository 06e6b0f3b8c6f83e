#include "utils/sales/day_reconciliation.h"

#include "utils/calendar_days.h"
#include "utils/money_text.h"
#include "utils/pence.h"

#include <algorithm>
#include <iterator>

namespace ravelin {

QString ReconcileFlag::message() const
{
    switch (kind) {
    case Kind::unpaidZeroedUnits:
        return QString::number(units)
            + QStringLiteral(" unit(s) came off stock on £0.00 bar-tab orders, but no custom sale was rung up on the "
                             "till and no card payment was taken. The money for these may never have been collected.");
    case Kind::chargedMore:
        return QStringLiteral("Stripe charged ") + money::pounds(chargedPence) + QStringLiteral(" but only ")
            + money::pounds(recordedPence) + QStringLiteral(" was recorded on the app's channel — a difference of ")
            + money::pounds(chargedPence - recordedPence)
            + QStringLiteral(". A card sale may not have reached Shopify, so stock could be overstated.");
    case Kind::recordedMore:
        return money::pounds(recordedPence) + QStringLiteral(" was recorded on the app's channel but Stripe only charged ")
            + money::pounds(chargedPence) + QStringLiteral(" — a shortfall of ") + money::pounds(recordedPence - chargedPence)
            + QStringLiteral(". Check whether a payment failed or was taken another way.");
    }
    return {};
}

namespace {

// The checks of one day, written into a day that carries only its date.
void reconcileInto(ReconcileDay& day, const DailyChannelSales& sales, double stripeCharged,
    std::optional<qint64> tillCashPence, bool tillCashUnknown)
{
    const qint64 recorded = pence::fromPounds(sales.barTab) + pence::fromPounds(sales.posSale);
    day.tillCashPence = tillCashPence;
    day.tillCashUnknown = tillCashUnknown;
    day.appCardSalesPence = std::max<qint64>(0, recorded - tillCashPence.value_or(0));
    day.stripeChargedPence = pence::fromPounds(stripeCharged);
    day.zeroedUnits = sales.appZeroedUnits;
    day.customSaleRevenuePence = pence::fromPounds(sales.customSaleRevenue);
    // Units on £0.00 orders are paid for by a custom sale or a card sale of the day; the
    // cash of the till counts as money taken too.
    if (day.zeroedUnits > 0 && day.customSaleRevenuePence <= 0 && recorded <= 0)
        day.flags.append({.kind = ReconcileFlag::Kind::unpaidZeroedUnits, .units = day.zeroedUnits});
    const qint64 difference = day.stripeChargedPence - day.appCardSalesPence;
    const bool shortfall = -difference > kReconcileTolerancePence && day.appCardSalesPence > 0 && !tillCashUnknown;
    if (difference > kReconcileTolerancePence || shortfall)
        day.flags.append({.kind = difference > 0 ? ReconcileFlag::Kind::chargedMore : ReconcileFlag::Kind::recordedMore,
            .chargedPence = day.stripeChargedPence, .recordedPence = day.appCardSalesPence});
}

} // namespace

ReconcileDay reconcileDay(const QDateTime& date, const DailyChannelSales& sales, double stripeCharged,
    std::optional<qint64> tillCashPence, bool tillCashUnknown)
{
    ReconcileDay day;
    day.date = date;
    reconcileInto(day, sales, stripeCharged, tillCashPence, tillCashUnknown);
    return day;
}

QList<ReconcileDay> reconcileDays(const QMap<QDateTime, DailyChannelSales>& channels,
    const StripeDailyTakings& takings, const std::optional<QMap<QString, qint64>>& tillCashByDay, const QDate& since)
{
    // The settlements' days read once, so each day is looked up by its date.
    QMap<QDate, qint64> tillCash;
    const bool cashUnknown = !tillCashByDay;
    if (tillCashByDay) {
        for (auto it = tillCashByDay->cbegin(); it != tillCashByDay->cend(); ++it)
            tillCash.insert(QDate::fromString(it.key(), Qt::ISODate), it.value());
    }
    // Both sources are kept in date order: walked together from their ends, each day is
    // met once, newest first, with no lookup by date and no new local time for a day
    // that has a channel record.
    const auto channelsBegin = channels.lowerBound(QDateTime(since, QTime(0, 0)));
    const auto takingsBegin = takings.lowerBound(since);
    auto channel = channels.cend();
    auto taking = takings.cend();
    QList<ReconcileDay> days;
    // At most one a calendar day from `since` to the newest day of either source.
    QDate newest = since;
    if (channel != channelsBegin)
        newest = std::max(newest, std::prev(channel).key().date());
    if (taking != takingsBegin)
        newest = std::max(newest, std::prev(taking).key());
    days.reserve(since.daysTo(newest) + 1);
    const DailyChannelSales none;
    // The date of the channel record before `channel`, or none at the start.
    const auto channelDateBefore = [&] { return channel != channelsBegin ? std::prev(channel).key().date() : QDate(); };
    QDate channelDate = channelDateBefore();
    while (channelDate.isValid() || taking != takingsBegin) {
        const QDate takingDate = taking != takingsBegin ? std::prev(taking).key() : QDate();
        const QDate date = std::max(channelDate, takingDate);
        const DailyChannelSales* sales = &none;
        ReconcileDay& day = days.emplace_back();
        if (channelDate == date) {
            --channel;
            sales = &channel.value();
            day.date = channel.key();
            // Two records of one date: the later one stands.
            while ((channelDate = channelDateBefore()) == date)
                --channel;
        } else {
            day.date = QDateTime(date, QTime(0, 0));
        }
        double charged = 0;
        if (takingDate == date)
            charged = (--taking).value();
        const auto cash = tillCash.constFind(date);
        reconcileInto(
            day, *sales, charged, cash == tillCash.cend() ? std::nullopt : std::optional<qint64>(*cash), cashUnknown);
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
