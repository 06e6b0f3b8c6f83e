#include "utils/sales/income_by_month.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

CashFlowDay outgoingsOn(const QDate& date, qint64 fees, qint64 capital)
{
    CashFlowDay day;
    day.date = QDateTime(date, QTime(0, 0));
    day.feesPence = fees;
    day.capitalRepaymentsPence = capital;
    return day;
}

} // namespace

TEST(IncomeByMonth, ChannelsFoldIntoTheColumnsWithTheReadersShare)
{
    DailyChannelSales march;
    march.online = 1000;
    march.shopifyPos = 500;
    march.barTab = 200;
    march.posSale = 300;
    march.unknown = 10;
    march.customSaleRevenue = 15;
    const QList<MonthlyIncome> months = incomeByMonth({{"2025-03", march}}, {}, {});
    ASSERT_EQ(months.size(), 1);
    const MonthlyIncome& m = months.first();
    EXPECT_EQ(m.onlinePence, 100000);
    EXPECT_EQ(m.shopifyPosPence, 50000);
    EXPECT_EQ(m.terminalPence, 50000);
    EXPECT_EQ(m.otherPence, 1000);
    EXPECT_EQ(m.barPence, 21500);
    EXPECT_EQ(m.totalPence(), 201000);
    EXPECT_NEAR(m.stripeSharePercent(), 24.876, 0.001);
    EXPECT_EQ(m.month(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
    // No costed unit: no gross, margin or net.
    EXPECT_FALSE(m.grossProfitPence());
    EXPECT_FALSE(m.grossMarginPercent());
    EXPECT_FALSE(m.netProfitPence());
}

TEST(IncomeByMonth, GrossAndNetTakeOffCostFeesAndCapitalOfTheMonthsDays)
{
    DailyChannelSales april;
    april.online = 2000;
    april.cogs = 1240;
    april.costedUnits = 10;
    const QList<CashFlowDay> cashFlow{outgoingsOn(QDate(2025, 4, 2), 1000, 5000), outgoingsOn(QDate(2025, 4, 30), 2000, 2000),
        outgoingsOn(QDate(2025, 5, 1), 999, 999)};
    const MonthlyIncome m = incomeByMonth({{"2025-04", april}}, {}, cashFlow).first();
    EXPECT_EQ(m.cardFeesPence, 3000);
    EXPECT_EQ(m.capitalRepaymentsPence, 7000);
    // Net of VAT: £2,000.00 of order totals is £1,666.67, so the gross is £426.67 (25.6 %),
    // not the £760.00 (38 %) that counted the VAT as profit. A record without the lines'
    // revenue ex VAT (days kept before it was) takes the VAT off its total.
    EXPECT_EQ(m.revenueExVatPence, 166667);
    EXPECT_EQ(m.grossProfitPence(), 42667);
    EXPECT_NEAR(*m.grossMarginPercent(), 25.6, 0.001);
    EXPECT_EQ(m.netProfitPence(), 32667);
    // With it, that figure is taken as it stands.
    april.revenueExVat = 1666.65;
    const MonthlyIncome byLines = incomeByMonth({{"2025-04", april}}, {}, {}).first();
    EXPECT_EQ(byLines.revenueExVatPence, 166665);
    EXPECT_EQ(byLines.grossProfitPence(), 42665);
    // Costed units with no total: a gross profit and no margin.
    DailyChannelSales free;
    free.cogs = 5;
    free.costedUnits = 1;
    const MonthlyIncome none = incomeByMonth({{"2025-04", free}}, {}, {}).first();
    EXPECT_EQ(none.grossProfitPence(), -500);
    EXPECT_FALSE(none.grossMarginPercent());
}

TEST(IncomeByMonth, MonthsOfEitherSourceNewestFirstTakingsOnlyMonthsAtZero)
{
    DailyChannelSales some;
    some.online = 1;
    const QList<MonthlyIncome> months = incomeByMonth(
        {{"2024-12", some}, {"2025-02", some}}, {{"2025-03", 480.0}, {"2025-02", 10.0}, {"2024-11", 1.0}}, {});
    QStringList keys;
    for (const MonthlyIncome& m : months)
        keys.append(m.monthKey);
    EXPECT_EQ(keys, (QStringList{"2025-03", "2025-02", "2024-12", "2024-11"}));
    // The takings' amounts are never read: a takings-only month is a row of zeros.
    EXPECT_EQ(months.first(), MonthlyIncome{.monthKey = "2025-03"});
    EXPECT_EQ(months.first().totalPence(), 0);
    EXPECT_EQ(months.first().stripeSharePercent(), 0);
}
