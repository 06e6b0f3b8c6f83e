/*
 * Checks how a supplier's product name or a shop title is split into bottler, distillery, age,
 * size, strength, years, cask number and the words left over. Each test builds a ProductNameParser
 * from a MappingConfig, feeds it rows or titles and hands the result to expectParsed, which
 * compares every part. The first two tests use the default vocabulary; the last adds one
 * supplier's substitutions and prefixes, an alias and a bottler.
 */
#include "utils/suppliers/product_name_parser.h"

#include "models/online_store/shopify_product.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ravelin;

namespace {

// The supplier id matters only to the test of supplier words, where a row of "T" must not be
// treated like one of "S".
SupplierProduct rowNamed(const QString& name, std::optional<QString> unitSize = std::nullopt,
    std::optional<double> abv = std::nullopt, const QString& supplierId = QStringLiteral("S"))
{
    SupplierProduct row;
    row.id = QStringLiteral("r1");
    row.supplierId = supplierId;
    row.supplierName = name;
    row.unitSize = std::move(unitSize);
    row.abv = abv;
    return row;
}

// The cases fill this by position, so the order of the fields must not change. An empty pair of
// braces means that the part must be absent; sizes are in millilitres, so 70cl is 700.
struct Expected {
    std::optional<QString> bottler;
    std::optional<QString> distillery;
    std::optional<int> age;
    std::optional<int> size;
    std::optional<double> abv;
    std::optional<int> vintage;
    std::optional<int> bottled;
    std::optional<QString> cask;
    QString rest;
};

// Checks the parts left unset too, so a year wrongly read as a cask number fails twice.
void expectParsed(const ParsedProductName& parsed, const Expected& want)
{
    EXPECT_EQ(parsed.bottler, want.bottler);
    EXPECT_EQ(parsed.distillery, want.distillery);
    EXPECT_EQ(parsed.ageYears, want.age);
    EXPECT_EQ(parsed.sizeMl, want.size);
    EXPECT_EQ(parsed.abv, want.abv);
    EXPECT_EQ(parsed.vintageYear, want.vintage);
    EXPECT_EQ(parsed.bottledYear, want.bottled);
    EXPECT_EQ(parsed.caskNumber, want.cask);
    EXPECT_EQ(parsed.normalisedName, want.rest);
}

TEST(ProductNameParser, TakesSupplierNamesApart)
{
    struct Case {
        const char* what;
        SupplierProduct row;
        Expected want;
    };
    // A recognised distillery leaves the rest, but an unknown name fills both: "Mystery Malt 12yo"
    // gives "Mystery Malt" as distillery and as rest. A row's own strength and unit size win over
    // the name, 43 over "46%". A unit size of "70" has no unit and gives no size, even though the
    // name says 70cl. Of two years the first is the vintage and the second the bottling; a lone
    // one is the vintage. "2035" and "#5" are read as neither year nor cask and stay in the rest.
    const Case cases[] = {
        {"bottler first, short forms", rowNamed("Blind Summit Caol Ila 10yr 70cl 46% ABV"),
            {"Blind Summit", "Caol Ila", 10, 700, 46, {}, {}, {}, ""}},
        {"the longer bottler", rowNamed("Signatory Vintage Glenlivet 1998"),
            {"Signatory Vintage", "Glenlivet", {}, {}, {}, 1998, {}, {}, ""}},
        {"no bottler ending inside a word", rowNamed("Signatoryx Blend"),
            {{}, "Signatoryx Blend", {}, {}, {}, {}, {}, {}, "Signatoryx Blend"}},
        {"an age in words", rowNamed("Ardbeg Twenty-One Year Old"), {{}, "Ardbeg", 21, {}, {}, {}, {}, {}, ""}},
        {"an age in one word", rowNamed("Ardbeg Eighteen Years"), {{}, "Ardbeg", 18, {}, {}, {}, {}, {}, ""}},
        {"a percent sign at the end", rowNamed("Ardbeg 46%"), {{}, "Ardbeg", {}, {}, 46, {}, {}, {}, ""}},
        {"a percent sign before a word", rowNamed("Ardbeg 46% Uigeadail"),
            {{}, "Ardbeg", {}, {}, 46, {}, {}, {}, "Uigeadail"}},
        {"vol", rowNamed("Ardbeg 46% vol"), {{}, "Ardbeg", {}, {}, 46, {}, {}, {}, ""}},
        {"ABV joined", rowNamed("Ardbeg 46%ABV"), {{}, "Ardbeg", {}, {}, 46, {}, {}, {}, ""}},
        {"the row's own strength", rowNamed("Ardbeg 46%", std::nullopt, 43.0), {{}, "Ardbeg", {}, {}, 43, {}, {}, {}, ""}},
        {"litres", rowNamed("Ardbeg 1L"), {{}, "Ardbeg", {}, 1000, {}, {}, {}, {}, ""}},
        {"litres with a point", rowNamed("Ardbeg 1.5l"), {{}, "Ardbeg", {}, 1500, {}, {}, {}, {}, ""}},
        {"centilitres", rowNamed("Ardbeg 75cl"), {{}, "Ardbeg", {}, 750, {}, {}, {}, {}, ""}},
        {"litre spelt out", rowNamed("Ardbeg 1 litre"), {{}, "Ardbeg", {}, 1000, {}, {}, {}, {}, ""}},
        {"Ltr", rowNamed("Ardbeg 1 Ltr"), {{}, "Ardbeg", {}, 1000, {}, {}, {}, {}, ""}},
        {"a unit size without unit", rowNamed("Ardbeg 70cl", QString("70")), {{}, "Ardbeg", {}, {}, {}, {}, {}, {}, ""}},
        {"a unit size", rowNamed("Ardbeg", QString("35cl")), {{}, "Ardbeg", {}, 350, {}, {}, {}, {}, ""}},
        {"a year range", rowNamed("Ardbeg 1998-2012"), {{}, "Ardbeg", {}, {}, {}, 1998, 2012, {}, ""}},
        {"a year range with an en dash", rowNamed("Ardbeg 1998\u20132012"), {{}, "Ardbeg", {}, {}, {}, 1998, 2012, {}, ""}},
        {"distilled and bottled", rowNamed("Ardbeg Distilled 1998 Bottled 2012"),
            {{}, "Ardbeg", {}, {}, {}, 1998, 2012, {}, ""}},
        {"a lone year", rowNamed("Ardbeg 2015"), {{}, "Ardbeg", {}, {}, {}, 2015, {}, {}, ""}},
        {"no year after 2029", rowNamed("Ardbeg 2035"), {{}, "Ardbeg", {}, {}, {}, {}, {}, {}, "2035"}},
        {"an explicit cask", rowNamed("Ardbeg Cask No. 123"), {{}, "Ardbeg", {}, {}, {}, {}, {}, "123", ""}},
        {"a hash cask", rowNamed("Ardbeg #4512"), {{}, "Ardbeg", {}, {}, {}, {}, {}, "4512", ""}},
        {"a hash and one digit", rowNamed("Ardbeg #5"), {{}, "Ardbeg", {}, {}, {}, {}, {}, {}, "#5"}},
        {"nothing recognised", rowNamed("Mystery Malt 12yo"), {{}, "Mystery Malt", 12, {}, {}, {}, {}, {}, "Mystery Malt"}},
    };
    // The inner braces matter: with round brackets on both levels this line would declare a
    // function. One parser serves all cases, so a name must not affect the next.
    ProductNameParser parser{MappingConfig()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectParsed(parser.fromSupplierProduct(c.row), c.want);
    }
}

TEST(ProductNameParser, TakesShopTitlesApart)
{
    ProductNameParser parser{MappingConfig()};
    // The size comes from the variant title here, as the product title has none. The region and
    // kind words leave no rest behind the distillery.
    expectParsed(parser.fromShopifyTitle("Caol Ila 12 Year Old Islay Single Malt Scotch Whisky", "70cl"),
        {{}, "Caol Ila", 12, 700, {}, {}, {}, {}, ""});
    // The title's own size wins; a title without the vocabulary's names keeps its rest.
    expectParsed(parser.fromShopifyTitle("Old Tom Gin 50cl (Navy Strength)", "70cl"),
        {{}, "Old Tom Gin Navy Strength", {}, 500, {}, {}, {}, {}, "Old Tom Gin Navy Strength"});
    // The default variant title yields no size. The dash after the bottler is dropped, and the
    // unknown "Hedonism" becomes both distillery and rest.
    expectParsed(parser.fromShopifyTitle("Compass Box - Hedonism", ProductVariant::kDefaultTitle),
        {"Compass Box", "Hedonism", {}, {}, {}, {}, {}, {}, "Hedonism"});
    // The kind and origin words go only as whole words, the two-word ones across any
    // blanks and before their first word alone; a longer word keeps them.
    expectParsed(parser.fromShopifyTitle("Ardbeg Blended  Malt Ryeland Whiskys SCOTCH-rye", ProductVariant::kDefaultTitle),
        {{}, "Ardbeg", {}, {}, {}, {}, {}, {}, "Ryeland Whiskys"});
}

TEST(ProductNameParser, UsesTheSuppliersWordsAndTheVocabularysNames)
{
    // Each call adds to the default config, so its own names stay in use: Kilchoman below is
    // recognised without being added here.
    MappingConfig config = MappingConfig()
                               .withSupplierSubstitution("S", "C.I.", "Caol Ila")
                               .withSupplierSubstitution("S", "KC", "Kilchoman")
                               .withDistilleryAlias("Caol Ila", "Coal Ila")
                               .withIndependentBottler("Acme Casks");
    // Written with blanks around it and in capitals, yet it has to match the "whsky:" that starts
    // a row's name.
    config.supplierPrefixes.insert("S", {" WHSKY: ", "Z"});
    // Made only after the config is complete, prefixes included.
    ProductNameParser parser(config);
    // Substitutions replace whole words in any case, by their text as written.
    expectParsed(parser.fromSupplierProduct(rowNamed("kc Machir Bay")), {{}, "Kilchoman", {}, {}, {}, {}, {}, {}, "Machir Bay"});
    // "KC" inside "KCX" is not a whole word, so nothing is replaced and the unknown name stays
    // whole.
    expectParsed(parser.fromSupplierProduct(rowNamed("KCX Machir Bay")),
        {{}, "KCX Machir Bay", {}, {}, {}, {}, {}, {}, "KCX Machir Bay"});
    // A prefix is cut before the bottler; an alias gives its canonical.
    expectParsed(parser.fromSupplierProduct(rowNamed("whsky: Acme Casks - Coal Ila 8yo")),
        {"Acme Casks", "Caol Ila", 8, {}, {}, {}, {}, {}, ""});
    // Another supplier's words and prefixes are not used.
    expectParsed(parser.fromSupplierProduct(rowNamed("Whsky: kc", std::nullopt, std::nullopt, "T")),
        {{}, "Whsky: kc", {}, {}, {}, {}, {}, {}, "Whsky: kc"});
}

} // namespace
