#include "utils/suppliers/product_matcher.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord product(const QString& id, const QString& title, const QStringList& variantTitles,
    const QString& vendor = QString())
{
    ShopifyProduct p;
    p.id = id;
    p.title = title;
    if (!vendor.isEmpty())
        p.vendor = vendor;
    for (qsizetype i = 0; i < variantTitles.size(); ++i) {
        ProductVariant v;
        v.id = id + "/v" + QString::number(i + 1);
        v.title = variantTitles.at(i);
        p.variants.append(v);
    }
    return makeProductRecord(p);
}

SupplierProduct matcherRow(const QString& id, const QString& name, const QString& supplierId = "S")
{
    SupplierProduct r;
    r.id = id;
    r.supplierId = supplierId;
    r.supplierName = name;
    return r;
}

QStringList variantIds(const QList<ProductMatch>& matches)
{
    QStringList ids;
    for (const ProductMatch& m : matches)
        ids.append(m.variant.id);
    return ids;
}

TEST(SupplierNameSubstitution, ReplacesWholeWordsInAnyCaseByPlainText)
{
    struct Case {
        const char* name;
        NameSubstitutions substitutions;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"a whole word", {{"GG", "Glengassaugh"}}, "GG 12 Year Old", "Glengassaugh 12 Year Old"},
        {"in any case", {{"GG", "Glengassaugh"}}, "gg 12 year old", "Glengassaugh 12 year old"},
        {"not inside a longer word", {{"GG", "Glengassaugh"}}, "EGG nog GGs", "EGG nog GGs"},
        {"every occurrence, at the ends", {{"GG", "Glengassaugh"}}, "GG/GG", "Glengassaugh/Glengassaugh"},
        {"the from text is plain text, not a pattern", {{"B.R", "Bruichladdich"}}, "BxR B.R", "BxR Bruichladdich"},
        {"the to text is written as it is", {{"GG", "\\1 $1 &"}}, "GG 12", "\\1 $1 & 12"},
        {"in map order: the earlier entry replaces first", {{"gg", "Glen Garioch"}, {"GG", "Glengassaugh"}}, "GG 12",
            "Glen Garioch 12"},
        {"none", {}, "GG 12", "GG 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupplierNameSubstitution(c.substitutions).apply(c.in), QString::fromUtf8(c.out));
    }
}

TEST(MatchWords, LowerCaseWordsWithoutAccentsSortedOnce)
{
    EXPECT_EQ(matchWords(QStringLiteral("Crème de CASSIS, 70cl — crème")), (QStringList{"70cl", "cassis", "creme", "de"}));
    EXPECT_TRUE(matchWords(" - / ").isEmpty());
}

class Matching : public ::testing::Test {
protected:
    const Catalogue products{
        product("gid://shopify/Product/1", "Glengassaugh 12 Year Old", {"Default Title"}),
        product("gid://shopify/Product/2", "Glengassaugh 12 Year Old Cask Strength", {"70cl", "5cl"}, "Glengassaugh"),
        product("gid://shopify/Product/3", "Old Tom Gin", {"Default Title"}),
    };
    const ParsedShopifyVariants parsed{products};
    MappingConfig config;
};

TEST_F(Matching, RanksSharedWordsWithConfidenceBands)
{
    config.supplierSubstitutions.insert("S", {{"GG", "Glengassaugh"}});
    const QList<ProductMatch> matches = suggestMatchesParsed(matcherRow("r", "GG 12 Year Old"), parsed, config);
    ASSERT_EQ(variantIds(matches), (QStringList{"gid://shopify/Product/1/v1", "gid://shopify/Product/2/v1",
                                       "gid://shopify/Product/2/v2"}));
    EXPECT_EQ(matches.at(0).score, 100);
    EXPECT_EQ(matches.at(0).confidence, MatchConfidence::high);
    EXPECT_EQ(matches.at(0).reason, "4 of 4 words shared");
    EXPECT_EQ(matches.at(1).confidence, MatchConfidence::medium) << matches.at(1).score;
    EXPECT_EQ(matches.at(1).product->id, "gid://shopify/Product/2");

    EXPECT_EQ(suggestMatchesParsed(matcherRow("r", "GG 12 Year Old", "T"), parsed, config).first().score, 75)
        << "another supplier's substitutions do not apply";
    EXPECT_TRUE(suggestMatchesParsed(matcherRow("r", "Vodka"), parsed, config).isEmpty());
    EXPECT_EQ(suggestMatchesParsed(matcherRow("r", "GG 12 Year Old"), parsed, config, {}, 1).size(), 1);
}

TEST_F(Matching, AnExcludedVariantIsNeverOfferedAndVendorHintsWeigh)
{
    const SupplierProduct r = matcherRow("r", "Glengassaugh 12 Year Old Cask");
    const QList<ProductMatch> plain = suggestMatchesParsed(r, parsed, config);
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain.first().variant.id, "gid://shopify/Product/1/v1");

    const QList<ProductMatch> hinted = suggestMatchesParsed(r, parsed, config, {}, 3, {" glengassaugh ", ""});
    EXPECT_EQ(hinted.first().variant.id, "gid://shopify/Product/2/v1");
    EXPECT_EQ(hinted.first().score, 98);
    EXPECT_EQ(hinted.first().reason, "5 of 5 words shared · vendor Glengassaugh");

    const QList<ProductMatch> excluded = suggestMatchesParsed(r, parsed, config, {"gid://shopify/Product/1/v1"});
    EXPECT_EQ(variantIds(excluded), (QStringList{"gid://shopify/Product/2/v1", "gid://shopify/Product/2/v2"}));
}

TEST_F(Matching, AutoMatchGivesEachVariantToTheStrongestHighMatchOnly)
{
    SupplierProduct held = matcherRow("held", "Old Tom Gin");
    held.shopifyProductId = "gid://shopify/Product/3";
    held.shopifyVariantId = "gid://shopify/Product/3/v1";
    const QList<SupplierProduct> rows{
        matcherRow("b", "Glengassaugh 12 Year Old"),
        matcherRow("a", "Glengassaugh 12 Year Old"), // the same score: the lower id claims first
        matcherRow("c", "Old Tom Gin"), // its variant is held by a given row
        matcherRow("d", "Glengassaugh Cask"), // not high
        held,
    };
    const QList<RowMatch> matches = autoMatchParsed(rows, parsed, config, {});
    ASSERT_EQ(matches.size(), 1);
    EXPECT_EQ(matches.first().rowId, "a");
    EXPECT_EQ(matches.first().match.variant.id, "gid://shopify/Product/1/v1");

    EXPECT_TRUE(autoMatchParsed({matcherRow("d", "Glengassaugh Cask")}, parsed, config, {}).isEmpty());
}

TEST(MappingConfig, SubstitutionsKeepTheirPlaceAndAnEmptySupplierGoes)
{
    MappingConfig config = MappingConfig().withSubstitution("S", "GG", "Glen").withSubstitution("S", "BR", "Bruich");
    config = config.withSubstitution("S", "GG", "Glengassaugh").withSubstitution("S", "gg", "other");
    EXPECT_EQ(config.substitutionsOf("S"),
        (NameSubstitutions{{"GG", "Glengassaugh"}, {"BR", "Bruich"}, {"gg", "other"}}));
    config = config.withoutSubstitution("S", "GG").withoutSubstitution("S", "BR").withoutSubstitution("S", "gg");
    EXPECT_FALSE(config.supplierSubstitutions.contains("S"));

    const MappingConfig read = MappingConfig::fromMap({{"supplierSubstitutions",
        QVariantMap{{"S", QVariantMap{{"b", "B"}, {"a", "A"}, {"n", 3}}}, {"T", "not a map"}, {"U", QVariantMap{}}}}});
    EXPECT_EQ(read.supplierSubstitutions, (QMap<QString, NameSubstitutions>{{"S", {{"a", "A"}, {"b", "B"}}}}));
}

} // namespace
