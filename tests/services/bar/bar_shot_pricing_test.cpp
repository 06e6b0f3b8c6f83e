/*
 * Checks the figures for one shot: shots in the bottle, price in pence and cost in ten-thousandths
 * of a pound. The table runs bottles through computeBarShot under several configs and sizes, and
 * the last test covers the readers that turn price and cost values into whole numbers.
 */
#include "services/bar/bar_shot_pricing.h"

#include "models/online_store/shopify_product.h"

#include <limits>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(BarShotPricing, ABottleIsPricedFromItsSeventyCentilitreEquivalentAndRoundedOnce)
{
    BarPricingConfig costBase;
    costBase.base = PricingBase::cost;
    BarPricingConfig noStandard;
    noStandard.sizeShots = {{50, 18}};
    BarPricingConfig noDivisor;
    noDivisor.priceDivisor = 0;
    struct Row {
        const char* name;
        const BarPricingConfig config;
        int size;
        const char* retail;
        std::optional<double> cost;
        BarShotPricing pricing;
        const char* priceText;
    };
    // With the default config 54.99 gives 5499 / 10 = 549.9, so 550 pence, and 5499 / 26 = 211.5
    // pence, so 21150. On the cost base without a cost, 54.99 / 1.44 = 38.1875 stands in. A 50 cl
    // bottle at 40.00 counts as 56.00 at 70 cl, yet still reports its own 18 shots. At 35 cl, 35 ×
    // 26 / 70 gives 13.
    const std::vector<Row> rows = {
        {"retail, 70 cl", BarPricingConfig(), 70, "54.99", std::nullopt, {26, 550, 21150}, "5.50"},
        {"a price halfway between pence", BarPricingConfig(), 70, "27.65", std::nullopt, {26, 277, 10635}, "2.77"},
        {"cost base, no cost", costBase, 70, "54.99", std::nullopt, {26, 382, 14688}, "3.82"},
        {"cost base, a cost", costBase, 70, "54.99", 30.0, {26, 300, 11538}, "3.00"},
        {"cost base, nothing to go on", costBase, 70, "not a price", std::nullopt, {26, 0, 0}, "0.00"},
        {"50 cl scaled to 70", BarPricingConfig(), 50, "40.00", std::nullopt, {18, 560, 21538}, "5.60"},
        {"no size: no scaling", BarPricingConfig(), 0, "54.99", std::nullopt, {26, 550, 21150}, "5.50"},
        {"a negative size", BarPricingConfig(), -5, "54.99", std::nullopt, {26, 550, 21150}, "5.50"},
        {"no divisor", noDivisor, 70, "54.99", std::nullopt, {26, 5499, 21150}, "54.99"},
        {"no 70 cl count", noStandard, 35, "20.00", std::nullopt, {13, 400, 15385}, "4.00"},
        {"a size of 9999 cl", BarPricingConfig(), 9999, "54.99", std::nullopt, {3714, 4, 148}, "0.04"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProductVariant bottle;
        bottle.price = row.retail;
        bottle.unitCost = row.cost;
        const BarShotPricing pricing = computeBarShot(bottle, row.config, row.size);
        EXPECT_EQ(pricing, row.pricing);
        EXPECT_EQ(pricing.shotPriceText(), row.priceText);
    }
    // With no bottle, the retail price comes from the last argument, in pence. The cost of 211.5
    // pence rounds up to 212 for display, while the pounds value keeps all four decimals.
    const BarShotPricing standard = computeBarShot(std::nullopt, BarPricingConfig(), 70, 5499);
    EXPECT_EQ(standard.perShotCostPence(), 212) << "2.1150 shown as £2.12";
    EXPECT_EQ(QString::number(standard.perShotCostPounds(), 'f', 4), "2.1150");
}

TEST(BarShotPricing, PricesAndCostsAreReadExactlyFromTheirTexts)
{
    EXPECT_EQ(retailPence("27.65"), 2765);
    EXPECT_EQ(retailPence(" 5.499 "), 550);
    EXPECT_EQ(retailPence("abc"), 0);
    EXPECT_EQ(retailPence(""), 0);
    EXPECT_EQ(costTenThousandths(2.115), 21150);
    // This sum is slightly above 0.3 in binary, so it has to be rounded to 3000. A cost that is
    // not finite counts as no cost, whereas an unreadable price counts as 0.
    EXPECT_EQ(costTenThousandths(0.1 + 0.2), 3000);
    EXPECT_EQ(costTenThousandths(std::nullopt), std::nullopt);
    EXPECT_EQ(costTenThousandths(std::numeric_limits<double>::infinity()), std::nullopt);
}

} // namespace
