#include "providers/online_store/payouts_providers.h"
#include "utils/payables/historical_cash_flow.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QDateTime cashFlowMidnight(int day) { return QDateTime(QDate(2025, 3, day), QTime(0, 0)); }

ShopifyPayout payoutOn(int day, double netSales, double refunds, double fees, PayoutStatus status = PayoutStatus::paid)
{
    ShopifyPayout payout;
    payout.id = QString::number(day);
    payout.date = cashFlowMidnight(day);
    payout.netSales = netSales;
    payout.refunds = refunds;
    payout.fees = fees;
    payout.status = status;
    return payout;
}

QList<CashFlowDay> cashFlowOf(const QMap<QDateTime, double>& history, const QList<ShopifyPayout>& payouts,
    std::optional<CapitalLoan> capital = std::nullopt)
{
    return historicalCashFlow(history, payouts, ShopifyPayoutsNotifier::buildPayoutsMap(payouts), capital, QDate(2025, 3, 10));
}

} // namespace

TEST(HistoricalCashFlow, EveryPastDayFromYesterdayToTheFirstDayOfTheHistoryNewestFirst)
{
    // Day 9 is yesterday; day 6 has no history entry and shows as a day of 0.
    const QMap<QDateTime, double> history{{cashFlowMidnight(5), 100}, {cashFlowMidnight(7), 50.25}, {cashFlowMidnight(10), 999}};
    const QList<CashFlowDay> days = cashFlowOf(history, {});
    ASSERT_EQ(days.size(), 5);
    EXPECT_EQ(days.first().date, cashFlowMidnight(9));
    EXPECT_EQ(days.last().date, cashFlowMidnight(5));
    EXPECT_EQ(days[3].salesPence, 0);
    EXPECT_EQ(days[2].salesPence, 5025);
    // Without a paid payout the fees are 1.6 % of the day's sales, to the penny.
    EXPECT_EQ(days.last().feesPence, 160);
    EXPECT_EQ(days.last().netPence(), 10000 - 160);
    EXPECT_TRUE(cashFlowOf({}, {payoutOn(5, 10, 0, 1)}).isEmpty());
}

TEST(HistoricalCashFlow, APayoutDayTakesItsGrossChargesRefundsAndFeesAndOthersItsMeanFeeShare)
{
    const QMap<QDateTime, double> history{{cashFlowMidnight(5), 100}, {cashFlowMidnight(6), 200}, {cashFlowMidnight(7), 300}};
    // Gross charges 100 (90 + 10 refunded) at 2 % and 200 at 3 %: a mean share of 2.5 %.
    // The in-transit payout has its day but no part in the mean; nor has one without fees.
    const QList<ShopifyPayout> payouts{payoutOn(5, 90, 10, 2), payoutOn(6, 200, 0, 6),
        payoutOn(8, 50, 0, 10, PayoutStatus::inTransit), payoutOn(9, 40, 0, 0)};
    CapitalLoan capital;
    capital.repaymentPercentage = 0.1;
    const QList<CashFlowDay> days = cashFlowOf(history, payouts, capital);
    ASSERT_EQ(days.size(), 5);
    const CashFlowDay& fifth = days[4];
    EXPECT_EQ(fifth.salesPence, 10000);
    EXPECT_EQ(fifth.refundsPence, 1000);
    EXPECT_EQ(fifth.feesPence, 200);
    EXPECT_EQ(fifth.capitalRepaymentsPence, 1000);
    EXPECT_EQ(fifth.netPence(), 10000 - 1000 - 200 - 1000);
    const CashFlowDay& seventh = days[2];
    EXPECT_EQ(seventh.salesPence, 30000);
    EXPECT_EQ(seventh.feesPence, 750);
    EXPECT_EQ(days[1].salesPence, 5000);
    EXPECT_EQ(days[1].feesPence, 1000);
    EXPECT_DOUBLE_EQ(meanCardFeeShare(payouts), 0.025);
}
