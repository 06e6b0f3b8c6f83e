/*
 * Checks the pricing sums that work in pounds as doubles, with selling prices including 20% VAT
 * and costs excluding it. Margins lead to selling prices, these are rounded to a chosen step, and
 * promotionCandidates-style offers are built from both under a 25% margin floor. Tables hold the
 * cases, and results are compared with a tolerance where the sum is not exact.
 */
#include "utils/pricing/pricing_rules.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

TEST(PricingRules, MarginsAndSellingPricesFollowTheVatInclusiveRules)
{
    // 12.00 is 10.00 before VAT, of which 5.00 is half. A price of 0 or less has no margin at all,
    // while a price under the cost, VAT aside, gives a negative one: (5 - 6) / 5 = -0.2.
    EXPECT_DOUBLE_EQ(*grossMarginFraction(12.00, 5.00), 0.5);
    EXPECT_FALSE(grossMarginFraction(0, 5.00));
    EXPECT_FALSE(grossMarginFraction(-3, 5.00));
    EXPECT_LT(*grossMarginFraction(6.00, 6.00), 0);
    EXPECT_DOUBLE_EQ(*grossMarginFraction(6.00, 0), 1);

    EXPECT_NEAR(sellForMarginPct(10, 0.30), 17.142857, 1e-6);
    // The margin is a fraction and is held between 0 and 0.99, so 1.5 gives 10 * 1.2 / 0.01 = 1200
    // and not a negative price; -0.2 sells at cost plus VAT.
    EXPECT_DOUBLE_EQ(sellForMarginPct(10, 1.5), sellForMarginPct(10, 0.99));
    EXPECT_NEAR(sellForMarginPct(10, 1.5), 1200, 1e-9);
    EXPECT_DOUBLE_EQ(sellForMarginPct(10, -0.2), 12.00);

    // 24.00 is 20.00 before VAT, a margin of 0.5 on a cost of 10; a cost of 12 at the same margin
    // gives 24.00, or 28.80 with VAT.
    EXPECT_NEAR(sellPreservingMargin(24.00, 10, 12), 28.80, 1e-9);
    EXPECT_NEAR(sellPreservingMargin(12.00, 10, 11), 18.857142, 1e-6); // old margin 0: the 30 % fallback
    EXPECT_NEAR(sellPreservingMargin(0, 10, 11), 18.857142, 1e-6);
    EXPECT_NEAR(sellPreservingMargin(12.00, 0, 11), 18.857142, 1e-6); // old margin 1
}

TEST(PricingRules, RoundingGoesToTheNearestStepAndHalfWayAwayFromZero)
{
    // A price is counted in steps and rounded: 13.75 is 27.5 steps of 50p, so 28 steps or 14.00.
    // Such ties are exact in binary, so they really test the half-way rule. The mode none still
    // rounds to the penny.
    const struct {
        RoundMode mode;
        double price, rounded;
    } rows[] = {
        {RoundMode::p50, 13.74, 13.50}, {RoundMode::p50, 13.75, 14.00}, {RoundMode::p25, 12.125, 12.25},
        {RoundMode::p1, 12.50, 13.00}, {RoundMode::p1, 12.49, 12.00}, {RoundMode::none, 17.142857, 17.14},
        {RoundMode::none, 0.125, 0.13}, {RoundMode::p25, 12.12, 12.00}, {RoundMode::p1, -12.50, -13.00},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.price);
        EXPECT_DOUBLE_EQ(roundPrice(r.mode, r.price), r.rounded);
    }
}

TEST(PricingRules, RoundModesCarryTheirLabelsAndSettingNames)
{
    const struct {
        RoundMode mode;
        const char* name;
        QString label;
    } rows[] = {{RoundMode::none, "none", "None"}, {RoundMode::p25, "p25", "25p"}, {RoundMode::p50, "p50", "50p"},
        {RoundMode::p1, "p1", QStringLiteral("\u00a31")}};
    for (const auto& r : rows) {
        EXPECT_EQ(roundModeLabel(r.mode), r.label);
        EXPECT_EQ(roundModeFromName(r.name), r.mode);
    }
    // Names are matched with their case, and an unknown or empty one gives no mode rather than
    // none.
    EXPECT_FALSE(roundModeFromName("P50"));
    EXPECT_FALSE(roundModeFromName(""));
}

TEST(PricingRules, PromotionCandidatesStayAboveTheFloorEachPriceOnceMildestFirst)
{
    using Expected = std::vector<PromoCandidate>;
    // The floor is the price at a 25% margin, cost * 1.2 / 0.75: 16.00 for a cost of 10 and 8.00
    // for a cost of 5. Discounts of 10, 15 and 20% must not go below it. For a cost of 12 it is
    // 19.20, rounded to 19.00, so the margin shown falls slightly under 25%.
    const struct {
        const char* name;
        double cost, price;
        Expected candidates;
    } rows[] = {
        {"the floor equals the 20% discount and is dropped", 10, 20,
            {{18.00, 1 - 10 / 15.0, 2.00, false}, {17.00, 1 - 12 / 17.0, 3.00, false}, {16.00, 0.25, 4.00, false}}},
        {"a low cost keeps the floor as its own candidate", 5, 20,
            {{18.00, 1 - 5 / 15.0, 2.00, false}, {17.00, 1 - 6 / 17.0, 3.00, false},
                {16.00, 1 - 5 / (16 / 1.2), 4.00, false}, {8.00, 0.25, 12.00, true}}},
        {"every discount falls below the floor", 10, 16.50, {{16.00, 0.25, 0.50, true}}},
        {"the floor rounds below the exact 25% price", 12, 20, {{19.00, 1 - 12 / (19 / 1.2), 1.00, true}}},
        {"a margin of exactly 25% makes nothing", 7.5, 12, {}},
        {"no cost", 0, 20, {}},
        {"no price", 10, 0, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const QList<PromoCandidate> got = promoCandidates(r.cost, r.price);
        // Stops here on a different count, since the loop below would index past the end of a
        // shorter list.
        ASSERT_EQ(std::size_t(got.size()), r.candidates.size());
        for (std::size_t i = 0; i < r.candidates.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[qsizetype(i)].price, r.candidates[i].price);
            EXPECT_NEAR(got[qsizetype(i)].margin, r.candidates[i].margin, 1e-9);
            EXPECT_DOUBLE_EQ(got[qsizetype(i)].saving, r.candidates[i].saving);
            EXPECT_EQ(got[qsizetype(i)].atFloor, r.candidates[i].atFloor);
        }
    }
}

} // namespace
