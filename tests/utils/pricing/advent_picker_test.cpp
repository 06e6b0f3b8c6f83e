/*
 * Checks the search for bottles and shots to put in an advent set. An AdventPickerIndex is made
 * from a catalogue for one source, its candidates are filtered by words and a price band, and a
 * chosen candidate becomes a set line through adventLineFor.
 */
#include "utils/pricing/advent_picker.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

// Ids are made from the title, so a line can be traced back to its product; the stock is 3, spread
// over two locations.
ProductRecord product(const QString& title, const QString& price, QStringList tags = {}, std::optional<double> cost = {})
{
    ShopifyProduct p;
    p.id = "p-" + title;
    p.title = title;
    p.tags = std::move(tags);
    ProductVariant v;
    v.id = "v-" + title;
    v.price = price;
    v.unitCost = cost;
    v.inventoryItemId = "i-" + title;
    v.inventoryLevels = {{"shop", "Shop", 2, 2}, {"bar", "Bar", 1, 1}};
    p.variants = {v};
    return makeProductRecord(p);
}

QStringList titles(const QList<AdventPickerCandidate>& candidates)
{
    QStringList out;
    for (const AdventPickerCandidate& c : candidates)
        out.append(c.product->title);
    return out;
}

TEST(AdventPicker, ShopBottlesInTheBandWithoutSmallBottlesOrBarProducts)
{
    // Gin 50cl lies inside the price band and is left out for its size alone, while Vodka, with no
    // size in its title, stays. The Bar tag moves the last product to the other source.
    const Catalogue catalogue{product("Rum 70cl", "29.99"), product("Gin 50cl", "35.00"), product("Whisky 1L", "45.00"),
        product("Vodka", "30.00"), product("Brandy 70cl", "n/a"), product("Brindle's Bar - Gin 2.5cl", "4.00", {"Bar"})};
    const AdventPickerIndex shop(catalogue, AdventSource::shopBottle);
    // The lower bound is inclusive: 30.00 is kept and 29.99 is not. Brandy has no readable price,
    // so it drops out once a bound is set.
    EXPECT_EQ(titles(shop.candidates("", AdventPriceBasis::selling, 30.0, std::nullopt)),
        (QStringList{"Vodka", "Whisky 1L"}));
    EXPECT_EQ(titles(shop.candidates("  WHISKY  1l ", AdventPriceBasis::selling, std::nullopt, std::nullopt)),
        QStringList{"Whisky 1L"});
    const QList<AdventPickerCandidate> all = shop.candidates("", AdventPriceBasis::selling, std::nullopt, std::nullopt);
    // Candidates come in title order, not catalogue order, and the index 3 used below relies on
    // that.
    EXPECT_EQ(titles(all), (QStringList{"Brandy 70cl", "Rum 70cl", "Vodka", "Whisky 1L"}));
    const AdventSetLine line = adventLineFor(all[3], AdventSource::shopBottle);
    EXPECT_EQ(line.sizeCl, 100);
    EXPECT_EQ(line.stockAtAdd, 3);
    EXPECT_EQ(line.retailIncVatAtAdd, 45.0);
    EXPECT_EQ(line.inventoryItemId, "i-Whisky 1L");

    const AdventPickerIndex bar(catalogue, AdventSource::barShot);
    EXPECT_EQ(titles(bar.candidates("gin", AdventPriceBasis::cost, std::nullopt, std::nullopt)),
        QStringList{"Brindle's Bar - Gin 2.5cl"});
    // On the cost basis a variant without a cost is out once a bound is set.
    EXPECT_TRUE(bar.candidates("", AdventPriceBasis::cost, 0.0, std::nullopt).isEmpty());
    // A bar line carries no size, although this title says 2.5cl.
    EXPECT_FALSE(adventLineFor(bar.candidates("", AdventPriceBasis::selling, {}, {})[0], AdventSource::barShot).sizeCl);
}

} // namespace
