/*
 * Checks the costing of an advent set from single lines up to the whole. A line's cost is divided
 * by the samples its bottle gives, the samples are summed, consumables are added, and the margin
 * and VAT turn the total into a selling price. Live catalogue figures feed the lines through
 * adventLineInput, which falls back to the figures stored when the line was added. The last tests
 * cover the readers of sizes and prices from text that such figures depend on.
 */
#include "utils/pricing/advent_costing.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

// A line that is not donated, has no shop price to estimate from and has one in stock, so a case
// varies only the cost and the size.
AdventLineInput shop(std::optional<double> cost, std::optional<qint64> sizeCl = std::nullopt)
{
    return {cost, false, std::nullopt, sizeCl, AdventSource::shopBottle, 1};
}

// Takes no size, because a bar shot counts as one sample whatever its size; its stock is therefore
// the number of sets it can supply.
AdventLineInput bar(std::optional<double> cost, qint64 stock, std::optional<double> retail = std::nullopt)
{
    return {cost, false, retail, std::nullopt, AdventSource::barShot, stock};
}

TEST(AdventCosting, TheWorkedExample)
{
    // A 70cl bottle gives 26 samples, so 50cl gives 26 * 50 / 70 = 18.57, cut to 18, and 100cl
    // gives 37. The samples cost 26/26 + 36/18 + 37/37 = 4.00, and consumables of 4.00 make 8.00.
    // At a 40% margin that sells for 8 / 0.6 * 1.2 = 16.00. The 50cl bottle runs out first, which
    // limits the sets to 18.
    const AdventCosting costing =
        adventSetCosting(AdventConfig(), std::nullopt, {shop(26, 70), shop(36, 50), shop(37, 100)}, std::nullopt);
    EXPECT_DOUBLE_EQ(costing.spiritCostExVat, 4.00);
    EXPECT_DOUBLE_EQ(costing.consumablesExVat, 4.00);
    EXPECT_DOUBLE_EQ(costing.setCostExVat, 8.00);
    EXPECT_DOUBLE_EQ(costing.suggestedSellIncVat, 16.00);
    EXPECT_EQ(costing.buildableSets, 18);
    EXPECT_EQ(costing.estimatedLineCount, 0);

    EXPECT_EQ(adventSetCosting(AdventConfig(), std::nullopt, {bar(1, 40), bar(1, 3)}, std::nullopt).buildableSets, 3);
    // A bar price is estimated down by its own divisor: 5.20 gives 2.00, where the 1.44 used for a
    // shop bottle would give about 3.61.
    const AdventLineCost estimated = adventLineCost(AdventConfig(), std::nullopt, false, 5.20, std::nullopt,
        AdventSource::barShot);
    EXPECT_DOUBLE_EQ(estimated.costPerSample, 2.00);
    EXPECT_EQ(estimated.basis, AdventCostBasis::estimated);
}

TEST(AdventCosting, SamplesPerBottle)
{
    struct Case {
        qint64 setsPerBottle;
        std::optional<qint64> sizeCl;
        AdventSource source;
        qint64 samples;
    };
    // A size that is missing or 0 is taken as 70cl. The count is cut down to whole samples but is
    // at least 1: half a sample (1 per 70cl, from 35cl) and a setting of 0 both give 1, which
    // keeps the cost per sample from dividing by 0. A bar shot stays at 1 even with a size.
    const QList<Case> cases{{26, 70, AdventSource::shopBottle, 26}, {26, std::nullopt, AdventSource::shopBottle, 26},
        {26, 0, AdventSource::shopBottle, 26}, {26, 50, AdventSource::shopBottle, 18},
        {26, 100, AdventSource::shopBottle, 37}, {1, 70, AdventSource::shopBottle, 1},
        {1, 35, AdventSource::shopBottle, 1}, {0, 70, AdventSource::shopBottle, 1}, {26, 50, AdventSource::barShot, 1}};
    for (const Case& c : cases) {
        AdventConfig config;
        config.setsPerBottle = c.setsPerBottle;
        // The -1 is only what a failure prints for a missing size.
        EXPECT_EQ(adventSamplesPerBottle(config, c.sizeCl, c.source), c.samples)
            << c.setsPerBottle << " " << c.sizeCl.value_or(-1);
    }
}

TEST(AdventCosting, HowEachLineIsCosted)
{
    const AdventConfig config;
    // A cost of 0 counts as none: estimated from the shop price.
    const AdventLineCost zero = adventLineCost(config, 0, false, 37.44, 70, AdventSource::shopBottle);
    EXPECT_EQ(zero.basis, AdventCostBasis::estimated);
    // The shop price is brought down by 1.44 to a bottle cost of 26.00, and 26 samples make that
    // 1.00 each.
    EXPECT_DOUBLE_EQ(zero.costPerSample, 37.44 / 1.44 / 26);
    // No price to estimate from: nothing added, still estimated.
    const AdventLineCost none = adventLineCost(config, std::nullopt, false, std::nullopt, 70, AdventSource::shopBottle);
    EXPECT_EQ(none, (AdventLineCost{0, 26, AdventCostBasis::estimated}));
    // Donated costs nothing, whatever it has.
    EXPECT_EQ(adventLineCost(config, 30, true, 40, 50, AdventSource::shopBottle),
        (AdventLineCost{0, 18, AdventCostBasis::donated}));
    // A recorded cost wins over the price of 5, and a bar line's cost is already the cost of one
    // sample, so it is not divided.
    EXPECT_EQ(adventLineCost(config, 1.5, false, 5, std::nullopt, AdventSource::barShot),
        (AdventLineCost{1.5, 1, AdventCostBasis::recorded}));

    // The second line has no cost either, but being donated it counts as donated and not as
    // estimated as well.
    const AdventCosting counted = adventSetCosting(config, std::nullopt,
        {shop(std::nullopt), {std::nullopt, true, std::nullopt, std::nullopt, AdventSource::shopBottle, 0}}, std::nullopt);
    EXPECT_EQ(counted.estimatedLineCount, 1);
    EXPECT_EQ(counted.donatedLineCount, 1);
    EXPECT_DOUBLE_EQ(counted.spiritCostExVat, 0);
}

TEST(AdventCosting, SetFigures)
{
    const AdventConfig config;
    const AdventCosting empty = adventSetCosting(config, std::nullopt, {}, std::nullopt);
    // With no lines the price still covers the consumables, 4 * 1.2 / 0.6 = 8, and the buildable
    // sets are 0 rather than an unlimited number.
    EXPECT_EQ(empty, (AdventCosting{0, 4, 4, 4 * 1.2 / 0.6, 0, 0, 0}));

    // Stock below zero counts as none, so the result is 0 and not -2.
    EXPECT_EQ(adventSetCosting(config, std::nullopt, {bar(1, 40), bar(1, -2)}, std::nullopt).buildableSets, 0);
    EXPECT_EQ(adventSetCosting(config, std::nullopt, {shop(26, 50), bar(1, 40)}, std::nullopt).buildableSets, 18);
    EXPECT_EQ(adventSetCosting(config, std::nullopt, {shop(26, 50), bar(1, 5)}, std::nullopt).buildableSets, 5);

    // The second argument replaces the consumables and the last the margin: 26/26 + 2 = 3.00. A
    // margin of 120% is held at 99%, giving 360.00, since 100% would divide by 0; one of -10% is
    // held at 0, giving 3.60.
    const AdventCosting overridden = adventSetCosting(config, 2.0, {shop(26, 70)}, 120.0);
    EXPECT_DOUBLE_EQ(overridden.setCostExVat, 3.0);
    EXPECT_DOUBLE_EQ(overridden.suggestedSellIncVat, 3.0 * 1.2 / (1 - 0.99));
    EXPECT_DOUBLE_EQ(adventSetCosting(config, 2.0, {shop(26, 70)}, -10.0).suggestedSellIncVat, 3.0 * 1.2);
}

TEST(AdventCosting, LiveFiguresAndTheirFallBackToTheFiguresAtAdd)
{
    ShopifyProduct shopProduct;
    shopProduct.id = "p1";
    ProductVariant variant;
    variant.id = "v1";
    variant.price = "45.00";
    variant.unitCost = 0;
    variant.inventoryLevels = {{"shop", "Shop", 3, 3}, {"bar", "Bar", 2, 2}};
    ProductVariant unpriced = variant;
    // Has neither a cost nor a readable price, so both live figures must come out absent rather
    // than 0.
    unpriced.id = "v2";
    unpriced.price = "n/a";
    unpriced.unitCost.reset();
    shopProduct.variants = {variant, unpriced};
    ShopifyProduct barProduct = shopProduct;
    // The same v2 is in both catalogues, with other stock here.
    barProduct.variants = {unpriced};
    barProduct.variants[0].inventoryLevels = {{"bar", "Bar", 9, 9}};

    const AdventLiveFigures figures = adventLiveFigures({makeProductRecord(shopProduct)}, {makeProductRecord(barProduct)});
    // Stock is summed over the locations, 3 + 2 = 5. For v2 the bar's 9 stands alone, neither
    // replaced by the shop's 5 nor added to it.
    EXPECT_EQ(figures.value("v1"), (AdventLiveFigure{0.0, 45.0, 5}));
    EXPECT_EQ(figures.value("v2"), (AdventLiveFigure{std::nullopt, std::nullopt, 9}));

    AdventSetLine line;
    line.variantId = "v1";
    line.costExVatAtAdd = 20;
    line.retailIncVatAtAdd = 40;
    line.stockAtAdd = 7;
    // A live cost of 0 is the live cost, not a reason to use the cost at add.
    const AdventLineInput live = adventLineInput(line, figures);
    EXPECT_EQ(live.costExVat, 0.0);
    EXPECT_EQ(live.retailIncVat, 45.0);
    EXPECT_EQ(live.stock, 5);
    // Each figure falls back by itself: v2 takes its cost and price from the line, but its stock
    // is live.
    line.variantId = "v2";
    const AdventLineInput partly = adventLineInput(line, figures);
    EXPECT_EQ(partly.costExVat, 20.0);
    EXPECT_EQ(partly.retailIncVat, 40.0);
    EXPECT_EQ(partly.stock, 9);
    // A variant in neither catalogue uses the stock stored on the line.
    line.variantId = "gone";
    EXPECT_EQ(adventLineInput(line, figures).stock, 7);

    // A set longer than the lines looked up at once costs each line with its own
    // figures, the last short run of lines included.
    AdventSet set;
    QList<AdventLineInput> inputs;
    const QString variants[] = {"v1", "v2", "gone"};
    for (int i = 0; i < 70; ++i) {
        AdventSetLine each = line;
        each.variantId = variants[i % 3];
        // Sources repeat every 4 lines and variants every 3, so each variant meets both sources.
        // Size, cost and stock differ from line to line, so a figure taken from a neighbouring
        // line would change the totals.
        each.source = i % 4 == 0 ? AdventSource::barShot : AdventSource::shopBottle;
        each.sizeCl = 20 + i;
        each.costExVatAtAdd = 1.0 + i;
        each.stockAtAdd = 100 - i;
        set.lines.append(each);
        inputs.append(adventLineInput(each, figures));
    }
    const AdventConfig config;
    // The lines costed one at a time are the yardstick for the set costed as a whole.
    EXPECT_EQ(adventLiveCosting(config, set, figures), adventSetCosting(config, std::nullopt, inputs, std::nullopt));
}

TEST(AdventCosting, SizesFromTitles)
{
    struct Case {
        QString variantTitle;
        QString productTitle;
        std::optional<qint64> sizeCl;
    };
    // The variant title is read first, and the product title only when that gives no size; 0cl
    // counts as no size. Units are turned into whole centilitres with halves going up: 2.5cl and
    // 25ml are both 3. The word Litre is not a unit here, and the l in Gold is not one without a
    // number.
    const QList<Case> cases{{"70cl", "", 70}, {"Default Title", "Glen Example 700ml", 70}, {"1L", "", 100},
        {"", "Glen Example 2.5cl", 3}, {"1 Litre", "", std::nullopt}, {"0cl", "Glen Example 50 CL", 50},
        {"", "Old Gold", std::nullopt}, {"Default Title", "Glen 1.75 l", 175}, {"", "Dram 25ml", 3}};
    for (const Case& c : cases)
        EXPECT_EQ(adventSizeFromTitles(c.variantTitle, c.productTitle), c.sizeCl)
            << c.variantTitle.toStdString() << " / " << c.productTitle.toStdString();
}

TEST(AdventCosting, PriceTexts)
{
    // Blanks at the ends are dropped, the no-break space included, but a currency, a thousands
    // comma or a word makes the text no price. Forty-one ones would fit in a double and are still
    // refused.
    const QList<std::pair<QString, std::optional<double>>> cases{{"45.00", 45.0}, {" 45.5\t", 45.5},
        {QStringLiteral("\u00a012.00\u00a0"), 12.0}, {"", std::nullopt}, {"   ", std::nullopt},
        {"12.00 GBP", std::nullopt}, {"1,200.00", std::nullopt}, {QStringLiteral("\u00a3" "12"), std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {QString(41, u'1'), std::nullopt}};
    for (const auto& [text, price] : cases)
        EXPECT_EQ(priceFromText(text), price) << text.toStdString();
}

} // namespace
