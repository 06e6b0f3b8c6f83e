/*
 * Checks the cost estimated from a selling price, where the bar flag picks the sum: a shop price
 * is divided by 1.44, a bar price is spread over the shots of a 70 cl bottle and multiplied by the
 * pricing's divisor. A missing, zero, negative or NaN price gives no estimate.
 */
#include "utils/cost_estimate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace ravelin;

TEST(CostEstimate, AShopPriceIsWorkedBackBy144AndABarPriceByTheShotsOfABottle)
{
    BarPricingConfig noDivisor;
    noDivisor.priceDivisor = 0;
    // With the multiplier at 1, a price of 5.00 over these 20 shots gives 0.25.
    noDivisor.sizeShots = {{70, 20}};
    BarPricingConfig negativeDivisor = noDivisor;
    negativeDivisor.priceDivisor = -3;
    // An entry of 0 is not the same as no entry: it gives no estimate, while a missing one falls
    // back to 26.
    BarPricingConfig noShots;
    noShots.sizeShots = {{70, 0}};
    BarPricingConfig without70;
    without70.sizeShots = {{50, 18}}; // the 70 cl count falls back to 26
    const BarPricingConfig builtIn;
    struct Case {
        const char* name;
        std::optional<double> price;
        bool bar;
        BarPricingConfig pricing;
        std::optional<double> estimate;
    };
    const Case cases[] = {
        {"a shop item at 14.40", 14.40, false, builtIn, 10.00},
        {"a bar item at 5.20, the built-in pricing", 5.20, true, builtIn, 2.00},
        {"no price", std::nullopt, false, builtIn, std::nullopt},
        {"a price of 0", 0.0, true, builtIn, std::nullopt},
        {"a price below 0", -4.0, false, builtIn, std::nullopt},
        {"a price that is not a number", std::numeric_limits<double>::quiet_NaN(), false, builtIn, std::nullopt},
        {"a divisor of 0 multiplies by 1", 5.00, true, noDivisor, 0.25},
        {"a divisor below 0 multiplies by 1", 5.00, true, negativeDivisor, 0.25},
        {"a 70 cl entry of 0 shots", 5.20, true, noShots, std::nullopt},
        {"no 70 cl entry: 26 shots", 5.20, true, without70, 2.00},
        {"the bar pricing plays no part for a shop item", 14.40, false, noShots, 10.00},
    };
    for (const Case& c : cases) {
        const std::optional<double> estimate = estimateCostFromPrice(c.price, c.bar, c.pricing);
        // An assertion that ends the test here, so the dereferences below run only when both sides
        // hold a value.
        ASSERT_EQ(estimate.has_value(), c.estimate.has_value()) << c.name;
        if (estimate) {
            EXPECT_DOUBLE_EQ(*estimate, *c.estimate) << c.name;
        }
    }
    EXPECT_DOUBLE_EQ(*estimateCostFromPrice(5.20, true), 2.00) << "without a pricing, the built-in one";
}
