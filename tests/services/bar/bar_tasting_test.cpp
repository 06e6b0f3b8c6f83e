/*
 * Checks the sums for a tasting: shots poured from each bottle for a number of people, and the
 * takings, cost and profit that follow. The shot count from the first test feeds every total in
 * the second.
 */
#include "services/bar/bar_tasting.h"

#include "utils/pence.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(BarTasting, EachBottlePoursThePeopleTimesTheRateRoundedUpExactly)
{
    struct Row {
        qint64 people;
        double rate;
        qint64 shots;
    };
    // 5 × 1.5 is 7.5 and pours 8. In floating point 50 × 1.1 comes out just above 55, so a plain
    // round-up would pour 56; the result must be 55.
    const Row rows[] = {{4, 1.5, 6}, {5, 1.5, 8}, {6, 1.5, 9}, {7, 1.25, 9}, {50, 1.1, 55}, {25, 2.2, 55}, {0, 1.5, 0},
        {3, 2, 6}};
    for (const Row& row : rows)
        EXPECT_EQ(tastingShots(row.people, row.rate), row.shots) << row.people << " × " << row.rate;
    EXPECT_EQ(tastingRateText(1.5), "1.5");
    EXPECT_EQ(tastingRateText(2), "2.0");
    EXPECT_EQ(tastingReference(4, 1.5, 6), "Tasting: 4 people \u00D7 1.5 = 6 shots per bottle");
}

TEST(BarTasting, TheProfitIsTheTakingsWithoutVatLessTheShotsCost)
{
    // The second bottle has no cost, so one is estimated from its 400 pence price as 40.00 / 26,
    // about 1.54 a shot. Nine shots of each bottle then cost 19.035 + 13.846 = 32.88.
    const QList<TastingBottle> bottles{{550, 21150}, {400, std::nullopt}};
    const TastingSummary summary = summariseTasting(bottles, 6, 1.5, 1500, BarPricingConfig());
    EXPECT_EQ(summary.shotsPerBottle, 9);
    EXPECT_EQ(summary.totalShots, 18);
    EXPECT_EQ(pence::fromPounds(summary.costOfShots), 3288);
    EXPECT_EQ(pence::fromPounds(summary.ticketRevenueInclVat), 9000);
    // VAT comes off as 90.00 / 1.2 = 75.00, and 75.00 − 32.88 = 42.12 is 56% of it.
    EXPECT_EQ(pence::fromPounds(summary.ticketRevenueExVat), 7500);
    EXPECT_EQ(pence::fromPounds(summary.profit), 4212);
    ASSERT_TRUE(summary.marginPercent);
    EXPECT_EQ(std::llround(*summary.marginPercent), 56);
    EXPECT_EQ(pence::fromPounds(summary.valueAtBarPrices), 8550);
    EXPECT_TRUE(summary.costEstimated);

    const TastingSummary free = summariseTasting({{550, 21150}}, 6, 1.5, 0, BarPricingConfig());
    EXPECT_EQ(free.ticketRevenueInclVat, 0);
    // With no takings a margin would divide by zero, so it is absent.
    EXPECT_FALSE(free.marginPercent);
    EXPECT_LT(free.profit, 0);
    EXPECT_FALSE(free.costEstimated);
}

} // namespace
