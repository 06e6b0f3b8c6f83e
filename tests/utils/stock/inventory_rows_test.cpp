#include "utils/stock/inventory_rows.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductAnalytics inventoryRow(const QString& title, std::optional<QString> vendor, qint64 retailPence, qint64 units, qint64 sold)
{
    ShopifyProduct product;
    product.title = title;
    product.vendor = std::move(vendor);
    ProductAnalytics row;
    row.product = makeProductRecord(std::move(product));
    row.retailPence = retailPence;
    row.units = units;
    row.unitsSold = sold;
    return row;
}

} // namespace

TEST(InventoryRows, SearchAndSortOverTheLoweredTitlesAndVendors)
{
    const InventoryRowIndex index({inventoryRow("old Tom", QString("Kestrel"), 500, 3, 0),
        inventoryRow("Navy Rum", QString("Harbour"), 900, 1, 8), inventoryRow("Sloe Gin", QString("KESTREL Spirits"), 100, 9, 2),
        inventoryRow("Amaro", std::nullopt, 300, 5, 4)});
    const auto titles = [&](InventorySort sort, const QString& search) {
        QStringList out;
        for (const int i : index.rows(sort, search))
            out.append(index.products()[i].title());
        return out;
    };
    EXPECT_EQ(titles(InventorySort::value, ""), (QStringList{"Navy Rum", "old Tom", "Amaro", "Sloe Gin"}));
    EXPECT_EQ(titles(InventorySort::velocity, ""), (QStringList{"Navy Rum", "Amaro", "Sloe Gin", "old Tom"}));
    EXPECT_EQ(titles(InventorySort::stock, ""), (QStringList{"Sloe Gin", "Amaro", "old Tom", "Navy Rum"}));
    // Capitals come before lower case.
    EXPECT_EQ(titles(InventorySort::name, ""), (QStringList{"Amaro", "Navy Rum", "Sloe Gin", "old Tom"}));
    // A vendor finds all its products whatever their titles; the title search ignores case.
    EXPECT_EQ(titles(InventorySort::value, "kestrel"), (QStringList{"old Tom", "Sloe Gin"}));
    EXPECT_EQ(titles(InventorySort::name, "GIN"), (QStringList{"Sloe Gin"}));
    EXPECT_TRUE(titles(InventorySort::value, "absinthe").isEmpty());
    // No match runs from a title into its vendor or from a vendor into the next title,
    // even for a search holding the line break that parts them in the searched text.
    EXPECT_TRUE(titles(InventorySort::value, "harbour\nsloe").isEmpty());
    EXPECT_TRUE(titles(InventorySort::value, "rum\nharbour").isEmpty());
}

TEST(InventoryRows, WeeksOfStockAndTheRates)
{
    struct Case {
        qint64 units, sold;
        const char* text;
        QColor colour;
        double fill;
    };
    const QColor red(0xC6, 0x28, 0x28), orange(0xEF, 0x6C, 0x00), green(0x2E, 0x7D, 0x32);
    const Case cases[] = {
        {10, 13, "10.0 weeks", green, 9.992 / 12},
        {40, 1, "52+ weeks", green, 1},
        {3, 13, "3.0 weeks", red, 2.998 / 12},
        {6, 13, "6.0 weeks", orange, 5.995 / 12},
    };
    for (const Case& c : cases) {
        const double weeks = weeksOfStock(c.units, c.sold);
        EXPECT_EQ(weeksOfStockText(weeks), c.text) << c.units;
        EXPECT_EQ(weeksOfStockColour(weeks), c.colour) << c.units;
        EXPECT_NEAR(weeksOfStockFill(weeks), c.fill, 0.001) << c.units;
    }
    EXPECT_EQ(weeksOfStock(10, 0), 0);
    EXPECT_EQ(monthlyRateText(0), "No sales");
    EXPECT_EQ(monthlyRateText(13), "4.3/mo");
    EXPECT_EQ(velocityBadgeText(VelocityCategory::dead), "Dead Stock");
}
