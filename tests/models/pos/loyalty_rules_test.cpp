#include "models/pos/loyalty_rules.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(RedeemPointsRules, DecimalPointValuesGiveTheWholeNumbersTheyStandFor)
{
    EXPECT_EQ(loyalty_rules::redeemablePence(1, 0.29, 10'000), 29);
    EXPECT_EQ(loyalty_rules::pointsToRedeem(29, 100, 0.29), 1);
    EXPECT_EQ(loyalty_rules::pointsToRedeem(30, 100, 0.29), 2);
    EXPECT_EQ(loyalty_rules::redeemablePence(-40, 0.01, 1000), 0) << "an overdrawn balance pays nothing";
    EXPECT_EQ(loyalty_rules::redeemablePence(250, 0.01, 100), 100);
}

TEST(RedeemPointsRules, AnyPenceRedeemedCostAtLeastOnePointRoundedUp)
{
    struct Row {
        qint64 pence;
        qint64 balance;
        double pointValue;
        qint64 points;
    };
    const Row rows[] = {
        {1, 10, 100.0, 1}, // a point worth £100 still costs one for a penny
        {1, 10, 0.5, 1},
        {51, 10, 0.5, 2}, // 1.02 points round up to 2
        {100, 10, 0.5, 2},
        {1, 10, 1e12, 1}, // the quotient is far below the slack
        {5000, 3, 0.5, 3}, // never more than the balance
        {0, 10, 0.5, 0},
        {-5, 10, 0.5, 0},
        {100, 10, 0, 0}, // no point value, nothing to spend
    };
    for (const Row& row : rows)
        EXPECT_EQ(loyalty_rules::pointsToRedeem(row.pence, row.balance, row.pointValue), row.points)
            << row.pence << " at " << row.pointValue;
}

} // namespace
