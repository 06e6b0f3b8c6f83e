/*
 * Checks how much of a product the shop should hold and how a delivery is divided. The maximum
 * comes from the product's own figures for the month, or from a default read out of its type and
 * titles when none applies; the split then fills the shop up to a given maximum.
 */
#include "utils/online_store/max_stock_defaults.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// A figure left out is absent rather than zero, which is what makes effectiveMaxStock look
// further.
ShopifyProduct product(const QString& title, std::optional<QString> type = {}, std::optional<qint64> normal = {},
    std::optional<qint64> december = {})
{
    ShopifyProduct p;
    p.title = title;
    p.productType = std::move(type);
    p.maxStockShop = normal;
    p.maxStockShopDecember = december;
    return p;
}

ProductVariant variant(const QString& title)
{
    ProductVariant v;
    v.title = title;
    return v;
}

} // namespace

TEST(MaxStockDefaultsTest, TheDefaultFollowsTheTypeThenTheTitles)
{
    struct Case {
        const char* type;
        const char* variantTitle;
        const char* productTitle;
        qint64 expected;
    };
    // The type is tried before the size: a 5cl Pale Ale gives 12 and a 5cl Rum 3, not 5. After
    // that "5cl" counts only where no digit or point stands before it, so 15cl and 0.5cl give 2. A
    // failed match does not end the search: "15cl" with "Speyside Malt 5cl" still gives 5.
    // Capitals, as in "5CL", do not match.
    for (const Case c : {
             Case{"Craft Beer", "Default Title", "Hazy IPA 330ml", 12},
             {"Pale Ale", "5cl", "Vodka", 12},
             {"Sparkling Wine", "Default Title", "Cava", 6},
             {"Rum", "5cl", "Dark Rum", 3},
             {"Vodka", "Default Title", "Vodka 70cl", 2},
             {"Whisky", "35cl", "Speyside Malt", 2},
             {"Whisky", "5cl", "Speyside Malt", 5},
             {"Whisky", "15cl", "Speyside Malt", 2},
             {"Whisky", "15cl", "Speyside Malt 5cl", 5},
             {"", "0.5cl", "Sample", 2},
             {"", "5CL", "Vodka Sample", 2},
             {"Gin", "5cl", "London Dry", 5},
         }) {
        const ShopifyProduct p = product(QString::fromUtf8(c.productTitle), QString::fromUtf8(c.type));
        EXPECT_EQ(defaultMaxStock(p, variant(QString::fromUtf8(c.variantTitle))), c.expected)
            << c.type << " / " << c.variantTitle << " " << c.productTitle;
    }
    // "5cl" at the very start counts; an absent type counts as empty.
    EXPECT_EQ(defaultMaxStockForText(QStringLiteral("5cl miniature")), 5);
    EXPECT_EQ(defaultMaxStockForText(QStringLiteral("Rum 70cl")), 2);
}

TEST(MaxStockDefaultsTest, TheChristmasMaximumHoldsInNovemberAndDecemberOnly)
{
    const ProductVariant v = variant(QStringLiteral("70cl"));
    const ShopifyProduct both = product(QStringLiteral("Gin"), {}, 6, 10);
    const ShopifyProduct normalOnly = product(QStringLiteral("Gin"), {}, 6);
    const ShopifyProduct decemberOnly = product(QStringLiteral("Gin"), {}, {}, 10);
    struct Case {
        const ShopifyProduct* product;
        int month;
        qint64 expected;
    };
    // Without a December figure the normal one holds all year. With only a December figure, June
    // falls back to the default, 2 for a 70cl gin.
    for (const Case c : {Case{&both, 12, 10}, {&both, 11, 10}, {&both, 10, 6}, {&both, 1, 6}, {&normalOnly, 12, 6},
             {&decemberOnly, 12, 10}, {&decemberOnly, 6, 2}}) {
        EXPECT_EQ(effectiveMaxStock(*c.product, v, c.month), c.expected) << c.month;
    }
}

TEST(MaxStockDefaultsTest, ADeliveryFillsTheShopAndTheRestGoesToStorage)
{
    struct Case {
        qint64 current, received, max, toShop;
    };
    // The shop gets the smaller of what arrived and the room left, never below zero: with 4 in
    // stock and a maximum of 6, 2 of 12 go there. Stock of -2 leaves room for 4 under a maximum of
    // 2, so all 3 go to the shop.
    for (const Case c : {Case{4, 12, 6, 2}, {8, 12, 6, 0}, {4, 0, 6, 0}, {4, 12, 30, 12}, {-2, 3, 2, 3}, {0, -1, 5, 0}}) {
        EXPECT_EQ(splitReceived(c.current, c.received, c.max), c.toShop) << c.current << " " << c.received << " " << c.max;
    }
}
