/*
 * Checks how a sold line gets a unit cost from its variant, or an estimate from a price when there
 * is no usable cost. One catalogue goes with a bar identity and pricing into ChannelCosts, and a
 * table of lines then runs through the function that lookup() returns. A last block asks costOf
 * directly, with a pricing that knows no shots. An absent result means nothing could be costed,
 * which differs from a cost of 0.
 */
#include "utils/sales/channel_costs.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord product(const QString& id, const QString& title, QStringList tags, QList<ProductVariant> variants)
{
    ShopifyProduct p;
    p.id = id;
    p.title = title;
    p.tags = std::move(tags);
    p.variants = std::move(variants);
    return makeProductRecord(std::move(p));
}

// The price stays text, so a case can hold one that does not parse, such as "£14.40".
ProductVariant variant(const QString& id, const QString& price, std::optional<double> unitCost)
{
    ProductVariant v;
    v.id = id;
    v.price = price;
    v.unitCost = unitCost;
    return v;
}

} // namespace

TEST(ChannelCosts, EachLineIsCostedFromItsVariantOrEstimatedFromItsPrice)
{
    // The tag "Still Bar" has to match "still-bar" although case and separator differ.
    const BarIdentity identity{"Copper Still", "still-bar"};
    BarPricingConfig pricing; // 26 shots to 70 cl, divisor 10
    const Catalogue catalogue{
        product("p1", "Kestrel Gin 70cl", {},
            {variant("costed", "30.00", 2.50), variant("uncosted", "14.40", std::nullopt), variant("zero", "28.80", 0),
                variant("free", "0.00", std::nullopt), variant("unreadable", "£14.40", std::nullopt)}),
        product("p2", "The Copper Still: house gin", {}, {variant("bar-title", "5.20", std::nullopt)}),
        product("p3", "House Rum", {"Still Bar"}, {variant("bar-tag", "5.20", std::nullopt)}),
        product("p4", "Brindle's Bar negroni", {"Bar"}, {variant("default-bar", "5.20", std::nullopt)}),
    };
    const ChannelCosts costs(catalogue, identity, pricing);
    struct Case {
        const char* name;
        std::optional<QString> variantId;
        double unitPrice;
        std::optional<UnitCost> cost;
    };
    // The line's own price comes before the catalogue's: "zero" sold at 14.40 gives 14.40 / 1.44 =
    // 10.00, and only when sold at 0.00 does its catalogue 28.80 give 20.00.
    const Case cases[] = {
        {"a unit cost of 2.50", "costed", 30.00, UnitCost{2.50, false}},
        {"no unit cost: the sale price / 1.44", "uncosted", 14.40, UnitCost{10.00, true}},
        {"a unit cost of 0 counts as none", "zero", 14.40, UnitCost{10.00, true}},
        {"sold at 0.00: the catalogue price", "zero", 0.00, UnitCost{20.00, true}},
        {"both prices 0", "free", 0.00, std::nullopt},
        {"a catalogue price that does not read", "unreadable", 0.00, std::nullopt},
        {"a hand-rung line", std::nullopt, 9.99, std::nullopt},
        {"a variant gone from the catalogue", "gone", 9.99, std::nullopt},
        {"the configured bar by title: 5.20 x 10 / 26", "bar-title", 5.20, UnitCost{2.00, true}},
        {"the configured bar by tag", "bar-tag", 5.20, UnitCost{2.00, true}},
        {"the built-in bar is not the configured one", "default-bar", 5.20, UnitCost{5.20 / 1.44, true}},
    };
    for (const Case& c : cases) {
        const std::optional<UnitCost> cost = costs.lookup()(c.variantId, c.unitPrice);
        // Asserted first, so that c.cost holds a value whenever the block below reads through it.
        ASSERT_EQ(cost.has_value(), c.cost.has_value()) << c.name;
        if (cost) {
            EXPECT_DOUBLE_EQ(cost->cost, c.cost->cost) << c.name;
            EXPECT_EQ(cost->estimated, c.cost->estimated) << c.name;
        }
    }

    BarPricingConfig noShots;
    // With 0 shots to a 70 cl bottle there is nothing to divide by.
    noShots.sizeShots = {{70, 0}};
    const std::optional<UnitCost> bar = ChannelCosts(catalogue, identity, noShots).costOf(QString("bar-tag"), 5.20);
    ASSERT_TRUE(bar) << "a bar line the pricing cannot estimate is costed at 0";
    EXPECT_EQ(bar->cost, 0);
    EXPECT_TRUE(bar->estimated);
}
