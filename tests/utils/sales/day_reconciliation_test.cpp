/*
 * Checks the comparison of what Stripe charged each day with what was recorded on the app's
 * channel, and the lists shown beside it. reconcileDay handles one day: it adds bar tab and
 * point-of-sale revenue, takes off the till's cash and flags a gap of more than £2.00 either way,
 * or stock that left without money. reconcileDays runs over the days of both sources and passes
 * each its till cash. Cash that is unknown is a different state from no cash, and it changes which
 * flags may be raised.
 */
#include "utils/sales/day_reconciliation.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QDateTime kReconciledDay(QDate(2025, 3, 3), QTime(0, 0));

// The zeroed units and custom revenue default to 0, so a case that leaves them out can raise no
// flag about stock that left unpaid.
DailyChannelSales recorded(double barTab, double posSale, qint64 zeroed = 0, double custom = 0)
{
    DailyChannelSales sales;
    sales.barTab = barTab;
    sales.posSale = posSale;
    sales.appZeroedUnits = zeroed;
    sales.customSaleRevenue = custom;
    return sales;
}

// Comparing texts and not just kinds checks the amounts put into the messages, and an empty list
// shows that nothing was flagged.
QStringList messagesOf(const ReconcileDay& day)
{
    QStringList messages;
    for (const ReconcileFlag& flag : day.flags)
        messages.append(flag.message());
    return messages;
}

} // namespace

TEST(DayReconciliation, DifferencesAreComparedInWholePence)
{
    struct Case {
        const char* what;
        DailyChannelSales sales;
        double charged;
        std::optional<qint64> tillCash;
        QStringList messages;
    };
    // Pairs of cases sit on the limit: a gap of exactly 2.00 passes and 2.01 is flagged, in both
    // directions. Units zeroed off stock are flagged only when neither a custom sale nor a card
    // charge could account for them, so the 12.00 custom sale keeps the first 3-unit case quiet.
    const Case cases[] = {
        {"2.00 more charged", recorded(50, 50), 102.00, {}, {}},
        {"2.00 less charged", recorded(50, 52), 100.00, {}, {}},
        // 128.02 − 126.02 is 2.000000000000014 in floating point: still no flag.
        {"128.02 against 126.02", recorded(100, 26.02), 128.02, {}, {}},
        {"2.01 more charged", recorded(50, 50), 102.01, {},
            {"Stripe charged £102.01 but only £100.00 was recorded on the app's channel — a difference of £2.01. A card "
             "sale may not have reached Shopify, so stock could be overstated."}},
        {"2.01 less charged", recorded(50, 52.01), 100.00, {},
            {"£102.01 was recorded on the app's channel but Stripe only charged £100.00 — a shortfall of £2.01. Check "
             "whether a payment failed or was taken another way."}},
        {"takings without a record", DailyChannelSales{}, 2.50, {},
            {"Stripe charged £2.50 but only £0.00 was recorded on the app's channel — a difference of £2.50. A card "
             "sale may not have reached Shopify, so stock could be overstated."}},
        {"a record without takings", recorded(0, 1234.5), 0, {},
            {"£1234.50 was recorded on the app's channel but Stripe only charged £0.00 — a shortfall of £1234.50. "
             "Check whether a payment failed or was taken another way."}},
        // The till's cash is no card money: taken off first, it leaves the card sales.
        {"£50.00 of till cash", recorded(20, 130), 100.00, 5000, {}},
        {"till cash beyond the sales", recorded(0, 30), 0, 5000, {}},
        {"3 units with a custom sale", recorded(0, 0, 3, 12), 0, {}, {}},
        {"3 units and nothing taken", recorded(0, 0, 3), 0, {},
            {"3 unit(s) came off stock on £0.00 bar-tab orders, but no custom sale was rung up on the till and no card "
             "payment was taken. The money for these may never have been collected."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReconcileDay day = reconcileDay(kReconciledDay, c.sales, c.charged, c.tillCash);
        EXPECT_EQ(messagesOf(day), c.messages);
        EXPECT_EQ(day.date, kReconciledDay);
    }
    const ReconcileDay cash = reconcileDay(kReconciledDay, recorded(20, 130), 100, 5000);
    // 20.00 + 130.00 recorded less 50.00 in cash leaves 100.00 of card sales, matching the charge.
    EXPECT_EQ(cash.appCardSalesPence, 10000);
    EXPECT_EQ(cash.tillCashPence, 5000);
    // More cash than sales stops at 0: 30.00 less 50.00 must not become a negative card figure,
    // which would look like an overcharge.
    EXPECT_EQ(reconcileDay(kReconciledDay, recorded(0, 30), 0, 5000).appCardSalesPence, 0);
}

TEST(DayReconciliation, EveryDayOfEitherSourceNewestFirstWithItsTillCash)
{
    // 1 March is in both sources, 2 March in the takings alone and 3 March in the records alone,
    // so going through just one map would lose a day.
    const QMap<QDateTime, DailyChannelSales> channels{
        {QDateTime(QDate(2025, 3, 1), QTime(0, 0)), recorded(10, 60)}, {QDateTime(QDate(2025, 3, 3), QTime(0, 0)), recorded(5, 0)}};
    const StripeDailyTakings takings{{QDate(2025, 3, 1), 20.0}, {QDate(2025, 3, 2), 7.5}};
    const QList<ReconcileDay> days =
        reconcileDays(channels, takings, QMap<QString, qint64>{{"2025-03-01", 5000}}, QDate(2025, 3, 1));
    ASSERT_EQ(days.size(), 3);
    // Days before the takings begin have nothing to compare and are left out.
    EXPECT_EQ(reconcileDays(channels, takings, QMap<QString, qint64>(), QDate(2025, 3, 2)).size(), 2);
    EXPECT_EQ(days[0].date.date(), QDate(2025, 3, 3));
    // A day missing from a source counts as 0 there and is still compared.
    EXPECT_EQ(days[0].stripeChargedPence, 0);
    EXPECT_EQ(days[1].appCardSalesPence, 0);
    EXPECT_EQ(days[1].stripeChargedPence, 750);
    // 10.00 + 60.00 less 50.00 in cash is the 20.00 charged. Had the cash not reached this day,
    // the gap would be a £50.00 shortfall and a flag.
    EXPECT_EQ(days[2].appCardSalesPence, 2000);
    EXPECT_TRUE(days[2].flags.isEmpty());
}

TEST(DayReconciliation, TakingsMonthsAndPayoutLists)
{
    const StripeDailyTakings takings{{QDate(2025, 2, 27), 10.10}, {QDate(2025, 3, 1), 0.1}, {QDate(2025, 3, 4), 0.2}};
    // Months come newest first, and so do the days within each.
    const QList<TakingsMonth> months = takingsByMonth(takings);
    ASSERT_EQ(months.size(), 2);
    EXPECT_EQ(months[0].key, "2025-03");
    // 0.1 + 0.2 summed as pence is exactly 30.
    EXPECT_EQ(months[0].totalPence, 30);
    EXPECT_EQ(months[0].days.first().first, QDate(2025, 3, 4));
    EXPECT_EQ(months[1].days.size(), 1);

    QList<StripePayout> payouts;
    const StripePayoutStatus statuses[] = {StripePayoutStatus::paid, StripePayoutStatus::inTransit,
        StripePayoutStatus::pending, StripePayoutStatus::unknown, StripePayoutStatus::paid};
    for (int i = 0; i < 5; ++i)
        payouts.append(StripePayout{.arrival = QDateTime(QDate(2025, 3, 10 + (i * 3) % 5), QTime(9, 0)), .status = statuses[i]});
    const PayoutLists lists = payoutLists(payouts);
    // In transit and pending are both on the way. The payout with an unknown status appears in
    // neither list.
    ASSERT_EQ(lists.onTheWay.size(), 2);
    EXPECT_LT(lists.onTheWay[0].arrival, lists.onTheWay[1].arrival);
    ASSERT_EQ(lists.paid.size(), 2);
    EXPECT_GT(lists.paid[0].arrival, lists.paid[1].arrival);
}

TEST(DayReconciliation, WithTheTillCashUnknownNoShortfallIsFlaggedButACardChargeStillIs)
{
    const QMap<QDateTime, DailyChannelSales> channels{{QDateTime(QDate(2025, 3, 1), QTime(0, 0)), recorded(10, 60)},
        {QDateTime(QDate(2025, 3, 2), QTime(0, 0)), recorded(0, 0)}};
    const StripeDailyTakings takings{{QDate(2025, 3, 1), 0.0}, {QDate(2025, 3, 2), 30.0}};
    // An empty map says the till's cash is known and there was none on these days, unlike the
    // nullopt passed further down.
    const QList<ReconcileDay> known = reconcileDays(channels, takings, QMap<QString, qint64>(), QDate(2025, 3, 1));
    ASSERT_EQ(known.size(), 2);
    EXPECT_EQ(known[1].flags.size(), 1) << "£70.00 recorded, nothing charged and no cash at the till: a shortfall";
    const QList<ReconcileDay> unknown = reconcileDays(channels, takings, std::nullopt, QDate(2025, 3, 1));
    ASSERT_EQ(unknown.size(), 2);
    EXPECT_TRUE(unknown[1].tillCashUnknown);
    EXPECT_TRUE(unknown[1].flags.isEmpty()) << "the till's cash may be what was recorded";
    ASSERT_EQ(unknown[0].flags.size(), 1);
    // Unknown cash could only lower the recorded card sales, so £30.00 charged against nothing
    // recorded is a surplus whatever the cash was, and the flag holds.
    EXPECT_EQ(unknown[0].flags[0].kind, ReconcileFlag::Kind::chargedMore);
}
