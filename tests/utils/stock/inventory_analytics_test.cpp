#include "utils/stock/inventory_analytics.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct AnalyticsVariant {
    QString id;
    QString price;
    std::optional<double> cost;
    QList<qint64> levels;
};

ProductRecord analyticsProduct(const QString& title, QList<AnalyticsVariant> variants, std::optional<QString> vendor = {})
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + title;
    product.title = title;
    product.vendor = std::move(vendor);
    for (const AnalyticsVariant& v : variants) {
        ProductVariant variant;
        variant.id = v.id;
        variant.price = v.price;
        variant.unitCost = v.cost;
        for (qsizetype i = 0; i < v.levels.size(); ++i)
            variant.inventoryLevels.append({QString::number(i), QString(), v.levels[i], v.levels[i]});
        product.variants.append(variant);
    }
    return makeProductRecord(std::move(product));
}

// A product of one variant whose stock is worth the retail value given, in pounds.
ProductRecord worth(const QString& title, qint64 pounds)
{
    return analyticsProduct(title, {{title + "-v", QString::number(pounds), std::nullopt, {1}}});
}

} // namespace

TEST(InventoryAnalytics, ValuesEachProductAtRetailAndAtCost)
{
    const Catalogue catalogue{
        analyticsProduct("No price", {{"a1", "0.00", std::nullopt, {4}}, {"a2", "abc", std::nullopt, {2}}}, QString()),
        analyticsProduct("Zero cost", {{"b1", "14.40", 0.0, {1, 2}}}, QString("Kestrel")),
        analyticsProduct("Costed", {{"c1", "20.00", 8.5, {3, -1}}, {"c2", "14.40", std::nullopt, {1}}}),
        analyticsProduct("Empty", {}),
    };
    const InventoryAnalyticsState state = computeInventoryAnalytics(catalogue);
    ASSERT_EQ(state.products.size(), 4);
    // Most retail value first: Costed (2 × 20 + 14.40), Zero cost (3 × 14.40), then the two at 0.
    const ProductAnalytics& costed = state.products[0];
    EXPECT_EQ(costed.title(), "Costed");
    EXPECT_EQ(costed.units, 3);
    EXPECT_EQ(costed.retailPence, 5440);
    EXPECT_EQ(costed.costPence, 1700 + 1000); // 2 × 8.50, and 14.40 / 1.44 estimated
    EXPECT_TRUE(costed.hasCost);
    const ProductAnalytics& zeroCost = state.products[1];
    EXPECT_EQ(zeroCost.costPence, 3000); // a cost of 0 is estimated from the price
    EXPECT_FALSE(zeroCost.hasCost);
    EXPECT_EQ(zeroCost.vendor(), "Kestrel");
    const auto noPrice = std::find_if(state.products.begin(), state.products.end(),
        [](const ProductAnalytics& p) { return p.title() == "No price"; });
    ASSERT_NE(noPrice, state.products.end());
    EXPECT_EQ(noPrice->units, 6);
    EXPECT_EQ(noPrice->retailPence, 0);
    EXPECT_EQ(noPrice->costPence, 0);
    EXPECT_FALSE(noPrice->hasCost);
    EXPECT_FALSE(noPrice->vendor()); // an empty vendor is none

    EXPECT_EQ(state.totalUnits(), 3 + 3 + 6);
    EXPECT_EQ(state.totalRetailPence(), 5440 + 4320);
    EXPECT_EQ(state.totalCostPence(), 2700 + 3000);
    EXPECT_TRUE(state.hasCostData());
    EXPECT_FALSE(computeInventoryAnalytics({catalogue[0], catalogue[1]}).hasCostData());
}

TEST(InventoryAnalytics, VelocityClassesFollowTheUnitsSoldOnceLoaded)
{
    const Catalogue catalogue{
        analyticsProduct("Three", {{"t1", "10", std::nullopt, {1}}, {"t2", "10", std::nullopt, {1}}}),
        analyticsProduct("Six", {{"s1", "10", std::nullopt, {1}}}),
        analyticsProduct("Two", {{"w1", "10", std::nullopt, {1}}}),
        analyticsProduct("None", {{"n1", "10", std::nullopt, {1}}}),
    };
    const VariantVelocity sold{{"t1", 1}, {"t2", 2}, {"s1", 6}, {"w1", 2}, {"elsewhere", 40}};
    const InventoryAnalyticsState loaded = computeInventoryAnalytics(catalogue, sold, true);
    const std::map<QString, std::pair<qint64, VelocityCategory>> expected{{"Three", {3, VelocityCategory::normal}},
        {"Six", {6, VelocityCategory::fast}}, {"Two", {2, VelocityCategory::slow}}, {"None", {0, VelocityCategory::dead}}};
    for (const ProductAnalytics& p : loaded.products) {
        EXPECT_EQ(p.unitsSold, expected.at(p.title()).first) << p.title().toStdString();
        EXPECT_EQ(p.velocity, expected.at(p.title()).second) << p.title().toStdString();
    }
    // Before velocity, and after a catalogue change drops it, every product is dead with 0 sold.
    for (const InventoryAnalyticsState& state : {computeInventoryAnalytics(catalogue), computeInventoryAnalytics(catalogue, sold, false)}) {
        EXPECT_FALSE(state.velocityLoaded);
        for (const ProductAnalytics& p : state.products) {
            EXPECT_EQ(p.unitsSold, 0);
            EXPECT_EQ(p.velocity, VelocityCategory::dead);
        }
    }
    EXPECT_EQ(velocityOf(5), VelocityCategory::normal);
    EXPECT_EQ(velocityOf(1), VelocityCategory::slow);
}

TEST(InventoryAnalytics, AbcTiersWalkTheCumulativeShareOfValue)
{
    struct Case {
        const char* name;
        QList<qint64> values; // pounds, one product each
        qint64 a, b, c; // counts
        double aShare, bShare, cShare;
    };
    const Case cases[] = {
        {"one at 80 %: A alone, B while the share stays within 90 %", {80, 6, 4, 3, 3, 2, 2}, 1, 2, 4, 0.80, 0.10, 0.10},
        {"one at 95 %: A, no B, the rest C", {95, 2, 2, 1}, 1, 0, 3, 0.95, 0, 0.05},
        {"two halves: the second passes 90 % and is C", {50, 50}, 1, 0, 1, 0.5, 0, 0.5},
        {"a spread: A to 70 %, B to 90 %", {30, 25, 15, 10, 10, 5, 5}, 3, 2, 2, 0.70, 0.20, 0.10},
        {"nothing of value: three empty tiers", {0, 0}, 0, 0, 0, 0, 0, 0},
        {"no products", {}, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Catalogue catalogue;
        for (qsizetype i = 0; i < c.values.size(); ++i)
            catalogue.append(worth(QString::number(i), c.values[i]));
        const InventoryAnalyticsState state = computeInventoryAnalytics(catalogue);
        const AbcSummary abc = state.abcSummary();
        EXPECT_EQ(abc.a.count, c.a);
        EXPECT_EQ(abc.b.count, c.b);
        EXPECT_EQ(abc.c.count, c.c);
        EXPECT_DOUBLE_EQ(abc.a.valueShare, c.aShare);
        EXPECT_DOUBLE_EQ(abc.b.valueShare, c.bShare);
        EXPECT_NEAR(abc.c.valueShare, c.cShare, 1e-12);
        EXPECT_EQ(abc.a.valuePence + abc.b.valuePence + abc.c.valuePence, state.totalRetailPence());
        if (!c.values.isEmpty() && state.totalRetailPence() != 0) {
            EXPECT_EQ(abc.a.count + abc.b.count + abc.c.count, c.values.size());
            EXPECT_DOUBLE_EQ(abc.a.productShare, double(c.a) / double(c.values.size()));
        } else {
            EXPECT_EQ(abc, AbcSummary());
        }
    }
}
