/*
 * Checks the split of a gross amount in pence into net and VAT at a given rate, 20% unless another
 * is passed.
 */
#include "utils/vat_breakdown.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(VatBreakdown, NetIsTheGrossOverOnePointTwoToTheNearestPennyHalvesAwayFromZero)
{
    // Net is rounded and VAT is the remainder, so the two add up to the gross. For 999999999999
    // the net is 833333333332.5, rounded up, which leaves 166666666666.
    const struct {
        qint64 gross, net, vat;
    } rows[] = {
        {1200, 1000, 200}, {1, 1, 0}, {0, 0, 0}, {3, 3, 0} /* 2.5 rounds up */, {9, 8, 1} /* 7.5 */, {2, 2, 0},
        {-1200, -1000, -200}, {-3, -3, 0}, {999999999999, 833333333333, 166666666666},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.gross);
        EXPECT_EQ(VatBreakdown::ofGross(r.gross), (VatBreakdown{r.gross, r.net, r.vat, VatRate::standard()}));
    }
}

TEST(VatBreakdown, TheRateNamesItselfAndSetsTheNet)
{
    EXPECT_EQ(VatRate::standard().label(), QStringLiteral("VAT @ 20%"));
    EXPECT_EQ(VatBreakdown::ofGross(1200).rate, VatRate::standard());
    // 1050 / 1.05 is exactly 1000, leaving 50.
    const VatBreakdown reduced = VatBreakdown::ofGross(1050, VatRate{5});
    EXPECT_EQ(reduced.netPence, 1000);
    EXPECT_EQ(reduced.vatPence, 50);
    EXPECT_EQ(reduced.rate.label(), QStringLiteral("VAT @ 5%"));
}

} // namespace
