/*
 * Checks the search over a shop's variants, from small product records through the index to ranked
 * matches and filtered positions. The index flattens the catalogue into one entry per variant,
 * with its texts lowered once so that queries need only lower themselves. Searching returns
 * matches ordered by the kind of hit, each with a confidence and a reason. Filtering returns
 * positions into the entries, in whatever order the index was built with, and follows its own rule
 * for short words.
 */
#include "utils/suppliers/shop_variant_search.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The parts of a variant the tests vary; an absent code and an empty one are kept apart so that
// both can be fed in.
struct V {
    QString title;
    std::optional<QString> sku;
    std::optional<QString> barcode;
};

// Variant ids come from the product id and a position counted from 1, so the second variant of P2
// is "P2/v2". The expectations below rely on that form.
ProductRecord variantProduct(const QString& id, const QString& title, const QList<V>& variants)
{
    ShopifyProduct p;
    p.id = id;
    p.title = title;
    for (qsizetype i = 0; i < variants.size(); ++i) {
        ProductVariant v;
        v.id = id + "/v" + QString::number(i + 1);
        v.title = variants[i].title;
        v.sku = variants[i].sku;
        v.barcode = variants[i].barcode;
        p.variants.append(v);
    }
    return makeProductRecord(p);
}

// The overlaps are deliberate: "kestrel" stands in a product title and in two variant titles, and
// "gin-5" in both codes of P2/v1. P2/v2 has no codes and P3/v1 has empty ones. Changing a text
// here shifts the expected lists of several tests.
const Catalogue kShop{
    variantProduct("P1", "Kestrel Gin", {{ProductVariant::kDefaultTitle, "KG-70", "5012345678900"}}),
    variantProduct("P2", "Old Tom Gin", {{"70cl", "GIN-5", "gin-5000"}, {"Kestrel Edition", std::nullopt, std::nullopt}}),
    variantProduct("P3", "Navy Rum", {{"Kestrel Cask", "", ""}}),
};

// Each match as its variant id, confidence and reason.
QStringList found(const QList<ProductMatch>& matches)
{
    QStringList out;
    for (const ProductMatch& m : matches) {
        // Each match is also checked for a score of 0, so every test that goes through this helper
        // covers it.
        EXPECT_EQ(m.score, 0);
        out.append(m.variant.id + " " + (m.confidence == MatchConfidence::high ? "high" : "medium") + " " + m.reason);
    }
    return out;
}

} // namespace

TEST(ShopVariantSearch, TheIndexHoldsEveryVariantInOrderWithItsTextsInLowerCase)
{
    const ShopVariantSearchIndex index(kShop);
    ASSERT_EQ(index.entries().size(), 4);
    const SearchEntry& first = index.entries()[0];
    EXPECT_EQ(first.variant().id, "P1/v1");
    EXPECT_EQ(first.title, u"kestrel gin");
    EXPECT_EQ(first.sku, u"kg-70");
    EXPECT_EQ(first.variantTitle, u"default title");
    // A missing code becomes an empty text rather than leaving the entry out.
    const SearchEntry& unnamed = index.entries()[2];
    EXPECT_EQ(unnamed.variant().id, "P2/v2");
    EXPECT_TRUE(unnamed.sku.isEmpty());
    EXPECT_TRUE(unnamed.barcode.isEmpty());
    EXPECT_EQ(index.entries()[3].variant().id, "P3/v1");
}

TEST(ShopVariantSearch, TextsBeyondAsciiAreLoweredInFullAndCopiesOfTheIndexKeepThem)
{
    const Catalogue shop{variantProduct("P1", QStringLiteral("ÉCLAT Brandy"), {{QStringLiteral("70CL Édition"), "ÉC-1", std::nullopt}}),
        variantProduct("P2", "Kestrel Gin", {{ProductVariant::kDefaultTitle, "KG-70", std::nullopt}})};
    // Held in an optional so that it can be destroyed before its copy is read.
    std::optional<ShopVariantSearchIndex> original(std::in_place, shop, ShopVariantSearchIndex::Order::byTitle);
    const ShopVariantSearchIndex copy = *original;
    // If the copy's texts still pointed into the original's storage, the checks below would read
    // freed memory.
    original.reset();
    ASSERT_EQ(copy.entries().size(), 2);
    // By title, "kestrel gin" comes before "éclat brandy" although P1 was listed first: é sorts
    // after the plain letters here.
    EXPECT_EQ(copy.entries()[0].title, u"kestrel gin");
    EXPECT_EQ(copy.entries()[1].title, QStringLiteral("éclat brandy"));
    EXPECT_EQ(copy.entries()[1].sku, QStringLiteral("éc-1"));
    EXPECT_EQ(copy.entries()[1].variantTitle, QStringLiteral("70cl édition"));
    EXPECT_EQ(found(copy.search(QStringLiteral("ÉCLAT"))), QStringList{"P1/v1 medium Name match"});
}

// A variant is listed once, under its strongest hit: "gin" gives P2/v1 for its SKU and not again
// for its title. Words are looked for in the product title alone, so "gin kestrel" misses P2/v2,
// whose title has one word and whose variant title has the other. "m g" still hits "old tom gin"
// as a whole text.
TEST(ShopVariantSearch, RanksCodeHitsThenTitleThenEveryWordThenVariantTitle)
{
    const ShopVariantSearchIndex index(kShop);
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"   ", {}},
        {"KG-70", {"P1/v1 high SKU: KG-70"}},
        // Both its SKU and its barcode hold the query: the SKU is the reason.
        {" gin-5 ", {"P2/v1 high SKU: GIN-5"}},
        {"501234", {"P1/v1 high Barcode: 5012345678900"}},
        // The title, then the variant title alone, listed last.
        {"kestrel", {"P1/v1 medium Name match", "P2/v2 medium Name match", "P3/v1 medium Name match"}},
        {"gin kestrel", {"P1/v1 medium Name match"}},
        // One-character words count for no word hits, but the whole query still does.
        {"m g", {"P2/v1 medium Name match", "P2/v2 medium Name match"}},
        {"x y", {}},
        {"gin", {"P2/v1 high SKU: GIN-5", "P1/v1 medium Name match", "P2/v2 medium Name match"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(index.search(c.query)).join(" | ").toStdString(), c.expected.join(" | ").toStdString()) << c.query;
}

TEST(ShopVariantSearch, ListsTheHundredBestOfMoreHits)
{
    Catalogue shop;
    for (int i = 0; i < 150; ++i)
        shop.append(variantProduct("T" + QString::number(i), "Bulk Whisky " + QString::number(i), {{"70cl", "", ""}}));
    // The one SKU hit is added last, so it leads the result only if the ranking is done before the
    // list is cut.
    shop.append(variantProduct("S", "Blend", {{"70cl", "WHISKY-1", ""}}));
    const QList<ProductMatch> matches = ShopVariantSearchIndex(shop).search("whisky");
    ASSERT_EQ(matches.size(), ShopVariantSearchIndex::kMostResults);
    EXPECT_EQ(matches[0].variant.id, "S/v1");
    EXPECT_EQ(matches[0].reason, "SKU: WHISKY-1");
    EXPECT_EQ(matches[1].variant.id, "T0/v1");
    // One SKU hit and 99 title hits make 100, so the last is T98, the titles keeping their
    // catalogue order.
    EXPECT_EQ(matches[99].variant.id, "T98/v1");
}

// One-letter words count here, unlike in the search: "o gin" is no part of "old tom gin", yet both
// words occur in it, while "kestrel gin" has no o. An empty query keeps all four entries, and
// variants of one product stay in their own order.
TEST(ShopVariantSearch, TheFilterKeepsTheTitleOrderAndTakesWholeQueriesOrEveryWordOfTheTitle)
{
    const ShopVariantSearchIndex index(kShop, ShopVariantSearchIndex::Order::byTitle);
    const auto ids = [&index](const QString& query) {
        QStringList out;
        for (qsizetype at : index.filter(query))
            out.append(index.entries().at(at).variant().id);
        return out;
    };
    const struct {
        QString query;
        QStringList ids;
    } cases[] = {
        {"", {"P1/v1", "P3/v1", "P2/v1", "P2/v2"}},
        {"  GIN-5 ", {"P2/v1"}},
        {"50123", {"P1/v1"}},
        {"kestrel", {"P1/v1", "P3/v1", "P2/v2"}},
        {"tom gin", {"P2/v1", "P2/v2"}},
        {"gin  old", {"P2/v1", "P2/v2"}},
        {"o gin", {"P2/v1", "P2/v2"}},
        {"gin cask", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(c.query), c.ids) << c.query.toStdString();
}
