/*
 * Checks how a bottle becomes the bar product sold by the shot: its title, the size read from that
 * title, and the details copied or added. Sizes and titles are tested from plain strings, while
 * barProductFrom is given a bottle and a ready-made pricing, so no price is worked out here. The
 * last test covers the word search over product titles.
 */
#include "services/bar/bar_products.h"

#include "models/online_store/shopify_product.h"
#include "services/bar/bar_shot_pricing.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(BarProducts, ABarProductIsTitledAfterItsBottleWithTheShotMeasure)
{
    struct Row {
        const char* bottle;
        const char* bar;
    };
    // Just the first size is replaced, so "50CL and 5cl" keeps its 5cl. A number without a unit,
    // such as "12 Year", is no size, and a title without a size gains no measure.
    const Row rows[] = {
        {"Glen Example 12 Year Old 70cl", "Brindle's Bar - Glen Example 12 Year Old 2.5cl"},
        {"Example Rum 1.5 L Magnum", "Brindle's Bar - Example Rum 2.5cl Magnum"},
        {"Kestrel Gin 50CL and 5cl", "Brindle's Bar - Kestrel Gin 2.5cl and 5cl"},
        {"Kestrel Gin", "Brindle's Bar - Kestrel Gin"},
        {"Kestrel 12 Year", "Brindle's Bar - Kestrel 12 Year"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(barProductTitle(row.bottle), row.bar) << row.bottle;
}

TEST(BarProducts, TheSizeIsGuessedFromTheFirstSizeInTheTitle)
{
    struct Row {
        const char* title;
        int cl;
    };
    // Millilitres round to the nearest centilitre, so 375ml is 37.5 and becomes 38. A title
    // without a size counts as 70, and 900 l, which would be 90000, is held at 9999.
    const Row rows[] = {
        {"Gin 70cl", 70},
        {"Gin 700ml", 70},
        {"Gin 35 cl", 35},
        {"Gin 1L", 100},
        {"Gin 1.5 l", 150},
        {"Gin 375ml", 38},
        {"Gin 5cl", 5},
        {"Gin 50CL", 50},
        {"Gin", 70},
        {"Gin 12 Year Old", 70},
        {"Gin 900 l", 9999},
    };
    for (const Row& row : rows)
        EXPECT_EQ(guessSizeCl(row.title), row.cl) << row.title;
}

TEST(BarProducts, ABarProductTakesTheBottlesDetailsAndTheShotsFigures)
{
    ShopifyProduct bottle;
    bottle.title = "Glen Example 70cl";
    bottle.vendor = "Glen Example";
    bottle.tags = {"Whisky", "bar", "Whisky"};
    bottle.descriptionHtml = "<p>Smoky</p>";
    // The price is in pence and the cost in ten-thousandths of a pound, so 550 becomes 5.50 and
    // 21150 becomes 2.1150.
    const BarShotPricing pricing{26, 550, 21150};
    NewBarProduct made = barProductFrom(bottle, pricing);
    EXPECT_EQ(made.title, "Brindle's Bar - Glen Example 2.5cl");
    EXPECT_EQ(made.vendor, "Glen Example");
    // The bottle's type was never set, which gives the default; an empty type, tested below, does
    // not.
    EXPECT_EQ(made.productType, "Spirits");
    EXPECT_EQ(made.tags, (QStringList{"Whisky", "bar"}));
    EXPECT_EQ(made.descriptionHtml, "THIS IS ONLY AVAILABLE IN THE BAR<br><br><p>Smoky</p>");
    EXPECT_EQ(made.price, 5.5);
    EXPECT_EQ(made.cost, 2.115);

    bottle.tags = {"Bar"};
    bottle.productType = "";
    bottle.vendor.reset();
    bottle.descriptionHtml.reset();
    made = barProductFrom(bottle, pricing);
    EXPECT_EQ(made.tags, (QStringList{"Bar", "bar"})) << "only a tag that is exactly \"bar\" counts";
    EXPECT_EQ(made.productType, "") << "an empty type is copied as it is";
    EXPECT_EQ(made.vendor, "");
    EXPECT_EQ(made.descriptionHtml, "THIS IS ONLY AVAILABLE IN THE BAR<br><br>");
}

TEST(BarProducts, EveryWordOfAQueryMustBeInTheTitle)
{
    const QString title = "Glen Example 12 Year Old Speyside";
    // Words may come in any order and may be parts of words, as "spey" is of "Speyside". A query
    // with no words matches every title.
    EXPECT_TRUE(productMatchesQuery(title, "spey 12 glen"));
    EXPECT_TRUE(productMatchesQuery(title, "  GLEN   exam "));
    EXPECT_TRUE(productMatchesQuery(title, ""));
    EXPECT_FALSE(productMatchesQuery(title, "glen islay"));
}

} // namespace
