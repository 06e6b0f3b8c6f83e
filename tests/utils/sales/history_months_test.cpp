/*
 * Checks how daily cash flow is grouped into months and how a month's channel sales are added up.
 * Groups come out newest month first, and a group then goes into the channel split, which matches
 * its days with a separate map keyed by local midnight.
 */
#include "utils/sales/history_months.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

CashFlowDay historyDay(int month, int day, qint64 sales, qint64 fees = 0)
{
    CashFlowDay d;
    d.date = QDateTime(QDate(2025, month, day), QTime(0, 0));
    d.salesPence = sales;
    d.feesPence = fees;
    return d;
}

} // namespace

TEST(HistoryMonths, DaysGoUnderTheirMonthNewestMonthFirstInTheOrderGiven)
{
    const QList<CashFlowDay> days{historyDay(3, 2, 100, 3), historyDay(2, 28, 50), historyDay(3, 1, 0), historyDay(12, 31, 7)};
    const QList<HistoryMonthGroup> groups = groupHistoryByMonth(days);
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].month, QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
    EXPECT_EQ(groups[1].month, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    // 2 March stays ahead of 1 March: the months are sorted, the days inside them are not.
    EXPECT_EQ(groups[1].days, (QList<CashFlowDay>{days[0], days[2]}));
    EXPECT_EQ(groups[1].totalSalesPence, 100);
    EXPECT_EQ(groups[1].totalFeesPence, 3);
    EXPECT_EQ(groups[1].netPence, 97);
    EXPECT_EQ(groups[2].days.size(), 1);
}

TEST(HistoryMonths, TheChannelSplitSumsTheDaysThatHaveARecord)
{
    const HistoryMonthGroup group = groupHistoryByMonth({historyDay(3, 2, 100), historyDay(3, 1, 0), historyDay(3, 3, 5)}).first();
    DailyChannelSales first;
    first.online = 0.1;
    first.costedUnits = 2;
    DailyChannelSales second;
    second.online = 0.2;
    second.cogs = 4;
    second.cogsEstimated = 1;
    const QMap<QDateTime, DailyChannelSales> channels{
        {QDateTime(QDate(2025, 3, 2), QTime(0, 0)), first}, {QDateTime(QDate(2025, 3, 1), QTime(0, 0)), second}};
    const MonthChannelSplit split = monthChannelSplit(group, channels);
    // 3 March has no channel record, so it is left out of the count although the group holds it.
    EXPECT_EQ(split.days, 2);
    // Summed in pence: 0.1 + 0.2 is 0.3, not 0.30000000000000004.
    EXPECT_EQ(split.sales.online, 0.3);
    EXPECT_EQ(split.sales.costedUnits, 2);
    // £1 of the £4 cost is estimated, hence 25%. With no cost at all the share is 0 instead of a
    // division by zero.
    EXPECT_EQ(estimatedCostShare(split.sales.cogs, split.sales.cogsEstimated), 25);
    EXPECT_EQ(estimatedCostShare(0, 1), 0);
}
