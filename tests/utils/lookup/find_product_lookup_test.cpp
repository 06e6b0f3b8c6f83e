/*
 * Covers the product lookup and the figures and typed fields of the product detail. The lookup
 * tests build an index over a small catalogue and follow a typed text to one of three outcomes: a
 * single match, a list of results, or neither. The detail tests go from a product and a variant to
 * margin, compare-at price and stock, and from typed text back to prices and reorder levels, where
 * text that is not a plain number gives no value.
 */
#include "utils/lookup/find_product_lookup.h"
#include "utils/lookup/product_detail_figures.h"

#include <gtest/gtest.h>

namespace ravelin::lookup {
namespace {

struct LookupVariant {
    QString id;
    std::optional<QString> barcode;
    std::optional<QString> sku;
};

// Every variant gets the same price, because the lookup tests depend only on ids, titles and
// codes.
ProductRecord lookupProduct(const QString& id, const QString& title, const QList<LookupVariant>& variants)
{
    ShopifyProduct product;
    product.id = id;
    product.title = title;
    for (const LookupVariant& given : variants) {
        ProductVariant variant;
        variant.id = given.id;
        variant.barcode = given.barcode;
        variant.sku = given.sku;
        variant.price = QStringLiteral("10.00");
        product.variants.append(variant);
    }
    return makeProductRecord(product);
}

// Shop and bar products alike, as the whole cache holds them.
Catalogue lookupCatalogue()
{
    // The entries overlap on purpose: "111" is a barcode of one product and a SKU of another, one
    // SKU is a barcode with an "x" added, and one has blanks around it. The products are not in
    // title order, so sorted results cannot come from the catalogue's own order.
    return {
        lookupProduct("p-gin", "Kestrel Gin", {{"v-gin70", "5000157024595", "KG-70"}, {"v-gin5", "111", "5000157024595x"}}),
        lookupProduct("p-rum", "harbour Rum", {{"v-rum", std::nullopt, QStringLiteral(" kr-12 ")}}),
        lookupProduct("p-code", "Alpha Bitters", {{"v-alpha", "999", "111"}}),
        lookupProduct("p-bar", "Brindle's Bar House Gin", {{"v-bar", "777", std::nullopt}}),
        lookupProduct("p-gin2", "GIN & Tonic Cans", {{"v-cans", "222", "gin-cans"}}),
    };
}

TEST(FindProductLookup, LooksUpCodesThenTermsAsTheScreenShowsThem)
{
    const FindProductIndex index(lookupCatalogue());
    struct Case {
        const char* typed;
        const char* query; // as the not-found state or the screen keeps it
        const char* product; // the one opened, or empty
        const char* variant;
        QStringList results; // several, in their order
    };
    // "024595x" is part of v-gin5's SKU only, yet v-gin70 is expected: a partial code finds the
    // product and opens its first variant. A whole code opens the very variant that carries it.
    const QList<Case> cases{
        {"  5000157024595 ", "5000157024595", "p-gin", "v-gin70", {}},
        // One variant's barcode and another's SKU: the barcode wins.
        {"111", "111", "p-gin", "v-gin5", {}},
        // Case and blanks around the stored code are ignored.
        {"KR-12", "KR-12", "p-rum", "v-rum", {}},
        {"kg-70", "kg-70", "p-gin", "v-gin70", {}},
        // A bar product is found like any other.
        {"777", "777", "p-bar", "v-bar", {}},
        // Part of one title opens that product's first variant, though another
        // variant's code holds the text too.
        {"kestrel", "kestrel", "p-gin", "v-gin70", {}},
        {"024595x", "024595x", "p-gin", "v-gin70", {}},
        // Several: by lowered title whatever the case.
        {"gin", "gin", "", "", {"Brindle's Bar House Gin", "GIN & Tonic Cans", "Kestrel Gin"}},
        {"Nothing like it", "Nothing like it", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The outcome is an optional: it is missing only when nothing but blanks was typed, and
        // present even when nothing was found.
        const std::optional<FindProductOutcome> outcome = index.lookUp(QString::fromUtf8(c.typed));
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->query, QString::fromUtf8(c.query));
        // An empty product id in the table means that no single product is opened. A match and a
        // list of results exclude each other, so each branch also checks that the other is absent.
        if (*c.product) {
            ASSERT_TRUE(outcome->match);
            EXPECT_EQ(outcome->match->product->id, c.product);
            EXPECT_EQ(outcome->match->variantRecord()->id, c.variant);
            EXPECT_TRUE(outcome->results.isEmpty());
        } else {
            EXPECT_FALSE(outcome->match);
            QStringList titles;
            for (const ProductRecord& p : outcome->results)
                titles << p->title;
            EXPECT_EQ(titles, c.results);
        }
    }
    EXPECT_FALSE(index.lookUp(QStringLiteral("   ")));
    EXPECT_FALSE(index.lookUp(QString()));
    // An empty catalogue still answers a real query, with neither a match nor results.
    const std::optional<FindProductOutcome> empty = FindProductIndex(Catalogue()).lookUp(QStringLiteral("5000157024595"));
    ASSERT_TRUE(empty);
    EXPECT_FALSE(empty->match);
    EXPECT_TRUE(empty->results.isEmpty());
}

TEST(ProductDetailFigures, MarginCompareAtAndStock)
{
    ShopifyProduct product;
    ProductVariant variant;
    variant.price = QStringLiteral("20.00");
    variant.unitCost = 12.5;
    variant.compareAtPrice = QStringLiteral("20.00");
    variant.inventoryLevels = {{"shop", "Shop", 3, 3}, {"old", "Closed", 4, 4}};
    // The product holds two copies of the variant, made before the edits further down. Each has 3
    // + 4 in stock, so the total of 14 spans all variants and all locations.
    product.variants = {variant, variant};
    ProductDetailFigures figures = detailFiguresOf(product, variant);
    // (20.00 - 12.50) / 20.00 = 37.5%.
    EXPECT_EQ(detailMargin(figures.marginPercent), "37.5%");
    EXPECT_FALSE(figures.compareAtShown) << "a compare-at equal to the price is not struck";
    EXPECT_EQ(figures.totalStock, 14);

    variant.compareAtPrice = QStringLiteral("24.5");
    variant.unitCost.reset();
    figures = detailFiguresOf(product, variant);
    EXPECT_TRUE(figures.compareAtShown);
    EXPECT_EQ(detailMoney(figures.compareAtPence), "£24.50");
    // Without a unit cost there is no margin, and a dash is shown in its place.
    EXPECT_EQ(detailMargin(figures.marginPercent), "\u2014");

    // A price of zero would be the divisor of the margin, so that case gives a dash as well.
    variant.price = QStringLiteral("0");
    variant.unitCost = 3;
    EXPECT_EQ(detailMargin(detailFiguresOf(product, variant).marginPercent), "\u2014");
    variant.price = QStringLiteral("not a price");
    EXPECT_EQ(detailFiguresOf(product, variant).pricePence, 0);
    // The price field keeps text that is not a number as it stands, while the figures count it as
    // 0. An unreadable compare-at price leaves its field blank.
    EXPECT_EQ(priceFieldText(variant), "not a price");
    variant.compareAtPrice = QStringLiteral("n/a");
    EXPECT_EQ(compareAtFieldText(variant), "");
}

TEST(ProductDetailFigures, TypedPricesAndLevelsTakeOnlyPlainDigits)
{
    // "12.345" is rounded to 1235 pence, not refused. Exponents, "inf" and "nan" are listed
    // because common number parsers accept them.
    const QList<std::pair<const char*, std::optional<qint64>>> prices{
        {"12.5", 1250}, {" 0 ", 0}, {"3.", 300}, {".99", 99}, {"12.345", 1235}, {"1e3", std::nullopt},
        {"inf", std::nullopt}, {"nan", std::nullopt}, {"-1", std::nullopt}, {"1.2.3", std::nullopt},
        {"", std::nullopt}, {"£5", std::nullopt}, {"1,000", std::nullopt}};
    for (const auto& [typed, pence] : prices)
        EXPECT_EQ(typedPricePence(QString::fromUtf8(typed)), pence) << typed;
    const QList<std::pair<const char*, std::optional<qint64>>> levels{
        {"0", 0}, {"12", 12}, {"1e2", std::nullopt}, {"3.0", std::nullopt}, {"-2", std::nullopt}, {"", std::nullopt}};
    for (const auto& [typed, level] : levels)
        EXPECT_EQ(typedLevel(QString::fromUtf8(typed)), level) << typed;

    // A blank compare-at is a valid edit that leaves the variant without one, but an unreadable
    // price makes the whole edit invalid.
    const std::optional<PriceEdit> cleared = priceEditFrom(QStringLiteral("21"), QStringLiteral("  "));
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->pricePence, 2100);
    EXPECT_FALSE(cleared->compareAtPence);
    EXPECT_FALSE(priceEditFrom(QStringLiteral("abc"), QStringLiteral("30")));
}

TEST(ProductDetailFigures, BlankReorderLevelsFollowTheNewMaxStockShop)
{
    ShopifyProduct whisky;
    whisky.id = QStringLiteral("p-w");
    whisky.title = QStringLiteral("Islay Malt 70cl");
    whisky.variants.append(ProductVariant());
    EXPECT_EQ(startingMaxStockShop(whisky), 2);
    // The typed texts come in a different order from the fields of the update: the second text is
    // the shop maximum, which comes first after the id. The two blank levels take the new 9, not
    // the starting 2.
    StockLevelUpdate levels = reorderLevelsFrom(whisky, QString(), QStringLiteral("9"), QString());
    EXPECT_EQ(levels, (StockLevelUpdate{QStringLiteral("p-w"), 9, 9, 9, std::nullopt}));
    whisky.maxStockShop = 4;
    // A blank maximum keeps the stored 4, and the typed 1 and 8 go to the last and the middle
    // level.
    levels = reorderLevelsFrom(whisky, QStringLiteral("1"), QString(), QStringLiteral("8"));
    EXPECT_EQ(levels, (StockLevelUpdate{QStringLiteral("p-w"), 4, 8, 1, std::nullopt}));
}

} // namespace
} // namespace ravelin::lookup
