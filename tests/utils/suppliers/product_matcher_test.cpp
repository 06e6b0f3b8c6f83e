/*
 * Checks how supplier rows are paired with shop variants, and how an invoice text is paired with a
 * supplier row. Small builders make rows and products with predictable ids; the products are
 * parsed with a config, and that parse and the same config then go to suggestMatchesParsed,
 * autoMatchParsed or a ProductMatcher. The earlier tests pin points, reasons, confidence and order
 * on hand-made data. The last two run an indexed matcher beside one made with
 * MatchScan::everyVariant over the same data and demand equal answers, so the full scan is the
 * reference for the index.
 */
#include "utils/suppliers/product_matcher.h"

#include "synthetic_catalogue.h"
#include "synthetic_supplier_catalogue.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ravelin;

namespace {

// Variant ids follow from the product id and the position: product("b", title, {"70cl", "20cl"})
// has b/v1 and b/v2. The expectations name variants by these ids and mappedRow cuts them at the
// slash, so a change to the form breaks both.
ProductRecord product(const QString& id, const QString& title, const QStringList& variantTitles = {ProductVariant::kDefaultTitle},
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

// Sets no code, unit size or mapping, so a size or an age can reach the matcher through the name
// alone. A test that needs a code sets supplierCode on the returned row.
SupplierProduct matcherRow(const QString& id, const QString& name, std::optional<double> abv = std::nullopt)
{
    SupplierProduct r;
    r.id = id;
    r.supplierId = "S";
    r.supplierName = name;
    r.abv = abv;
    return r;
}

SupplierProduct mappedRow(const QString& id, const QString& name, const QString& variantId)
{
    SupplierProduct r = matcherRow(id, name);
    // The part before the first slash is the product: "t/v1" gives "t". An id without a slash
    // would come out whole as the product id.
    r.shopifyProductId = variantId.section(u'/', 0, 0);
    r.shopifyVariantId = variantId;
    return r;
}

// Keeps the order of the matches, so comparing the result checks the ranking as well as which
// variants were found.
QStringList variantIds(const QList<ProductMatch>& matches)
{
    QStringList ids;
    for (const ProductMatch& m : matches)
        ids.append(m.variant.id);
    return ids;
}

// The points of the row against the one variant of one product, none when rejected.
std::optional<qint64> scoreOf(const SupplierProduct& supplierRow, const QString& title, const QString& variantTitle)
{
    // The default config is used for the parse and for the matching, so the points expected below
    // rest on its vocabulary and change with it.
    const MappingConfig config;
    const ParsedShopifyVariants parsed = preParseShopifyProducts({product("p", title, {variantTitle})}, config);
    const QList<ProductMatch> found = suggestMatchesParsed(supplierRow, parsed, config);
    // A rejected pair stays distinct from a low score: a case that expects std::nullopt would fail
    // on a match of 0 points.
    if (found.isEmpty())
        return std::nullopt;
    return found.first().score;
}

TEST(ProductMatcher, ScoresAndRejectsPairs)
{
    // The shop's side comes in two parts, since a variant's size usually stands in its own title
    // and not in the product's.
    struct Case {
        const char* what;
        SupplierProduct row;
        const char* title;
        const char* variant;
        std::optional<qint64> score;
    };
    const QString none = ProductVariant::kDefaultTitle;
    // Facts that contradict each other reject the pair outright, while a fact on one side only
    // does not. For a row at 40%, a title at 40% gives 75 points, 40.5% gives 70, no strength
    // gives 65 and 40.6% no match, so a gap of exactly half a point is still allowed. The last two
    // pairs both agree on 70cl: that alone is not enough, and it takes the shared word "Navy" to
    // reach 39 points.
    const Case cases[] = {
        {"sizes differ", matcherRow("r", "Caol Ila 12yo 70cl"), "Caol Ila 12 Year Old", "50cl", std::nullopt},
        {"distillery, size and age", matcherRow("r", "Caol Ila 12yo 70cl"), "Caol Ila 12 Year Old", "70cl", 110},
        {"ages differ", matcherRow("r", "Caol Ila 12yo 70cl"), "Caol Ila 18 Year Old", "70cl", std::nullopt},
        {"strengths half a point apart", matcherRow("r", "Caol Ila", 40), "Caol Ila 40.5%", "Default Title", 70},
        {"strengths more than half a point apart", matcherRow("r", "Caol Ila", 40), "Caol Ila 40.6%", "Default Title",
            std::nullopt},
        {"equal strengths", matcherRow("r", "Caol Ila", 40), "Caol Ila 40%", "Default Title", 75},
        {"a strength on the row's side only", matcherRow("r", "Caol Ila", 40), "Caol Ila", "Default Title", 65},
        {"a size on the row's side only", matcherRow("r", "Caol Ila 70cl"), "Caol Ila", "Default Title", 70},
        {"a size on the shop's side only", matcherRow("r", "Caol Ila"), "Caol Ila", "70cl", 60},
        {"the same bottler", matcherRow("r", "Blind Summit Caol Ila"), "Blind Summit Caol Ila", "Default Title", 110},
        {"vintages differ", matcherRow("r", "Caol Ila 1998"), "Caol Ila 1999", "Default Title", std::nullopt},
        {"casks differ", matcherRow("r", "Caol Ila Cask No. 12"), "Caol Ila #301", "Default Title", std::nullopt},
        {"equal casks, any case", matcherRow("r", "Caol Ila Cask AB12"), "Caol Ila Cask ab12", "Default Title", 80},
        {"unrelated names, no shared word", matcherRow("r", "Kestrel Navy Gin 70cl"), "Harbour Spiced Rum", "70cl",
            std::nullopt},
        {"unrelated names sharing a distinctive word", matcherRow("r", "Kestrel Navy Gin 70cl"), "Harbour Navy Rum", "70cl", 39},
    };
    for (const Case& c : cases) {
        // All cases share one assertion, so the label is what tells which of them failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(scoreOf(c.row, c.title, QString::fromUtf8(c.variant)), c.score);
    }
}

TEST(ProductMatcher, SaysWhyInPlainText)
{
    const MappingConfig config;
    // Both products sit in one parse, so each row also meets the other distillery's product. The
    // high confidence expected for the Caol Ila row shows that the Ardbeg does not count as a
    // close rival.
    const ParsedShopifyVariants parsed = preParseShopifyProducts(
        {product("p", "Caol Ila 12 Year Old", {"70cl"}), product("q", "Ardbeg Moch Sherry 46%", {"70cl"})}, config);
    const QList<ProductMatch> caolIla = suggestMatchesParsed(matcherRow("r", "Caol Ila 12yo 70cl"), parsed, config);
    ASSERT_FALSE(caolIla.isEmpty());
    EXPECT_EQ(caolIla.first().reason, "distillery+age+size match (110 pts)");
    EXPECT_EQ(caolIla.first().confidence, MatchConfidence::high);
    const QList<ProductMatch> moch = suggestMatchesParsed(matcherRow("r", "Ardbeg Moch 70cl 46%"), parsed, config);
    ASSERT_FALSE(moch.isEmpty());
    // The reason lists what the two sides share: the distillery, the word "moch" in curly quotes,
    // the 70cl of the variant title and the 46% of the product title. "Sherry" is absent because
    // the row does not have it.
    EXPECT_EQ(moch.first().reason, "distillery+\u201cmoch\u201d+size+ABV match (126 pts)");
}

TEST(ProductMatcher, CodeMatchesScoreAThousandAndCloseRivalsAreInDoubt)
{
    const MappingConfig config;
    Catalogue products{product("a", "Old Tom Gin"), product("b", "Kestrel Gin", {"70cl", "20cl"})};
    // The codes go on copies of the products, which then need records of their own; the list is
    // replaced before anything is parsed.
    ShopifyProduct a = *products[0];
    a.variants[0].sku = " abc1 ";
    ShopifyProduct b = *products[1];
    b.variants[0].sku = "ABC1";
    b.variants[1].barcode = "5012345";
    products = {makeProductRecord(a), makeProductRecord(b)};
    const ParsedShopifyVariants parsed = preParseShopifyProducts(products, config);

    // The name shares no word with either product, so it is the code that brings the matches.
    SupplierProduct coded = matcherRow("r", "Something Else Entirely");
    // "Abc1" has to meet " abc1 " and "ABC1": neither case nor surrounding blanks count in a code.
    coded.supplierCode = "Abc1";
    const QList<ProductMatch> both = suggestMatchesParsed(coded, parsed, config);
    // Both variants score 1000, so the order comes from the variant id.
    ASSERT_EQ(variantIds(both), (QStringList{"a/v1", "b/v1"}));
    EXPECT_EQ(both[0].score, 1000);
    EXPECT_EQ(both[0].confidence, MatchConfidence::medium) << "a rival of another product as strong";
    // Doubt falls on the first match alone; the second keeps its high confidence although its
    // rival is just as strong.
    EXPECT_EQ(both[1].confidence, MatchConfidence::high);
    EXPECT_EQ(both[1].reason, "SKU match");
    // An excluded variant is skipped and the next one takes its place.
    EXPECT_EQ(variantIds(suggestMatchesParsed(coded, parsed, config, {"a/v1"})), QStringList{"b/v1"});

    // The row has one code field, and it is compared with barcodes as well as SKUs. Here it meets
    // only the second variant of "b".
    coded.supplierCode = "5012345";
    const QList<ProductMatch> barcode = suggestMatchesParsed(coded, parsed, config);
    ASSERT_EQ(variantIds(barcode), QStringList{"b/v2"});
    EXPECT_EQ(barcode[0].reason, "Barcode match");

    // Two variants of one product are never in doubt of each other.
    b.variants[1].sku = "abc1";
    // The SKU was changed on the local copy, so a new record and a new parse are needed for the
    // matcher to see it. Both variants of "b" now carry abc1.
    const ParsedShopifyVariants sameProduct = preParseShopifyProducts({makeProductRecord(b)}, config);
    coded.supplierCode = "abc1";
    for (const ProductMatch& match : suggestMatchesParsed(coded, sameProduct, config))
        EXPECT_EQ(match.confidence, MatchConfidence::high);
}

TEST(ProductMatcher, TheRowsOwnDistilleryComesFirstAndWhole)
{
    const MappingConfig config;
    Catalogue products;
    // Four products of the row's own distillery and four of others, all with "Moch" in the title,
    // so that each group alone has more than three candidates.
    for (const char* word : {"Alpha", "Beta", "Gamma", "Delta"})
        products.append(product(QString("caol-") + word, QString("Caol Ila Moch ") + word));
    for (const char* name : {"Ardbeg", "Bowmore", "Lagavulin", "Talisker"})
        products.append(product(QString("other-") + name, QString(name) + " Moch Alpha"));
    const ParsedShopifyVariants parsed = preParseShopifyProducts(products, config);
    const QList<ProductMatch> found = suggestMatchesParsed(matcherRow("r", "Caol Ila Moch 70cl"), parsed, config);
    // Seven is all four of the row's distillery and three of the four others: the cut applies to
    // the others only.
    ASSERT_EQ(found.size(), 7);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(found[i].product->id.startsWith("caol-")) << found[i].product->id.toStdString();
    for (int i = 4; i < 7; ++i)
        EXPECT_TRUE(found[i].product->id.startsWith("other-")) << found[i].product->id.toStdString();
    // Equal points go by variant id.
    EXPECT_EQ(found[4].product->id, "other-Ardbeg");
    // Positions 4 to 6 are ranked by points, so equal ends mean that all three tie. The variant id
    // then decides who is cut, and "other-Talisker" sorts last.
    EXPECT_EQ(found[4].score, found[6].score);
}

TEST(ProductMatcher, AutoMatchGivesAContestedVariantToTheStrongestThenTheSmallerRowId)
{
    const MappingConfig config;
    const ParsedShopifyVariants parsed = preParseShopifyProducts({product("p", "Caol Ila 12 Year Old 43%", {"70cl"}),
                                                                     product("q", "Ardbeg 10 Year Old", {"70cl"}),
                                                                     product("t", "Talisker 10 Year Old", {"70cl"})},
        config);
    // Rows "a" and "b" both want p/v1, and "b" wins because it also agrees on 43%. Rows "d" and
    // "c" are equal for q/v1, so "c" wins by its smaller id although it is listed later. Row "m"
    // already holds t/v1, which leaves nothing for "e".
    const QList<RowMatch> given = autoMatchParsed(
        {
            matcherRow("a", "Caol Ila 12yo 70cl"),
            matcherRow("b", "Caol Ila 12yo 70cl 43%"),
            matcherRow("d", "Ardbeg 10yo 70cl"),
            matcherRow("c", "Ardbeg 10yo 70cl"),
            mappedRow("m", "Talisker 10yo 70cl", "t/v1"),
            matcherRow("e", "Talisker 10yo 70cl"),
        },
        parsed, config, {});
    QStringList pairs;
    for (const RowMatch& match : given)
        pairs.append(match.rowId + "→" + match.match.variant.id);
    // The list has to be complete: the losers "a", "d" and "e" get no second choice here, and the
    // mapped row "m" is not reported as a new match.
    EXPECT_EQ(pairs, (QStringList{"b→p/v1", "c→q/v1"}));
}

TEST(ProductMatcher, AnInvoiceTextNamesOneRowOrNone)
{
    const MappingConfig config;
    // The found field is the id of the row the text must name, and std::nullopt where it must stay
    // unnamed.
    struct Case {
        const char* what;
        QList<SupplierProduct> rows;
        const char* line;
        std::optional<QString> unitSize;
        std::optional<QString> found;
    };
    // Two rows mapped to one variant are no rivals, so the smaller id is taken, while two unmapped
    // rows block each other. The gap is 8 points both in "80 beside 72" and in "88 beside 80", yet
    // only the second leaves the text unnamed: 72 is below the 75 a row needs to be named, so it
    // does not count as a rival. A size given with the line works like one in the text and rejects
    // the 50cl row.
    const Case cases[] = {
        {"two rows of one variant at 80", {mappedRow("b", "Caol Ila 12yo 70cl", "p/v1"), mappedRow("a", "Caol Ila 12yo 70cl", "p/v1")},
            "Caol Ila 12yo", std::nullopt, "a"},
        {"80 beside 72", {mappedRow("b", "Caol Ila 12yo", "p/v1"), mappedRow("a", "Caol Ila 1998", "q/v1")},
            "Caol Ila 12yo 1998", std::nullopt, "b"},
        {"88 beside 80, too close", {mappedRow("a", "Caol Ila 12yo Bottled 2012", "p/v1"), mappedRow("b", "Caol Ila 12yo", "q/v1")},
            "Caol Ila 12yo Bottled 2012", std::nullopt, std::nullopt},
        {"two unmapped rows are rivals", {matcherRow("a", "Caol Ila 12yo"), matcherRow("b", "Caol Ila 12yo")}, "Caol Ila 12yo",
            std::nullopt, std::nullopt},
        {"below 75", {matcherRow("a", "Caol Ila")}, "Caol Ila", std::nullopt, std::nullopt},
        {"the line's size", {matcherRow("a", "Caol Ila 12yo 50cl")}, "Caol Ila 12yo", QString("70cl"), std::nullopt},
        {"an empty size counts as none", {matcherRow("a", "Caol Ila 12yo 50cl")}, "Caol Ila 12yo", QString(""), "a"},
        {"a blank text", {matcherRow("a", "Caol Ila 12yo")}, "  ", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<SupplierProduct> direct
            = bestCatalogueMatchForInvoiceName(c.line, c.rows, config, {.invoiceUnitSize = c.unitSize});
        EXPECT_EQ(direct ? std::optional<QString>(direct->id) : std::nullopt, c.found);
        // Made anew for each case and passed by pointer, so it has to be a named object that
        // outlives the call.
        PreParsedCatalogue catalogue = preParseCatalogue(c.rows, config);
        // The row list is left empty on purpose: the answer can then come only from the pre-parsed
        // catalogue.
        const std::optional<SupplierProduct> preParsed
            = bestCatalogueMatchForInvoiceName(c.line, {}, config, {c.unitSize, &catalogue});
        // Compares whole rows where the check above compares ids, so the pre-parsed path must
        // return the same row with the same contents.
        EXPECT_EQ(preParsed, direct);
    }
}

// A variant sharing only words with a row (another key, no key token) scores at most
// its attributes', words' and bottler's points, and its vendor's; where it scores just
// that, it still decides the answer: it comes first and takes the row's own first out
// of doubt, or it is the best left when the stronger are excluded; as an invoice rival
// within 10 points it leaves the text unnamed.
TEST(ProductMatcher, AVariantSharingOnlyWordsDecidesWhereItScoresHighEnough)
{
    const MappingConfig config;
    // The products k1 and k2, and likewise g1 and g2, have the same title under different ids.
    // Such twins tie on points and would put each other in doubt if one of them were the
    // strongest.
    const Catalogue shop{
        product("w", "Ardbeg 12 Year Old Sherry Finish", {"70cl"}),
        product("k1", "Caol Ila 12 Year Old Sherry Oloroso Butt Wood", {"70cl"}),
        product("k2", "Caol Ila 12 Year Old Sherry Oloroso Butt Wood", {"70cl"}),
        product("g1", "Blind Summit Glen Garioch 12 Year Old Sherry Finish", {"70cl"}),
        product("g2", "Blind Summit Glen Garioch 12 Year Old Sherry Finish", {"70cl"}),
    };
    const Catalogue hinted{
        product("w", "Ardbeg 12 Year Old Sherry Finish", {"70cl"}, "Harbour"),
        product("k3", "Caol Ila 12 Year Old Sherry Oloroso Butt", {"70cl"}),
        product("k4", "Caol Ila 12 Year Old Sherry Oloroso Butt", {"70cl"}),
    };
    const Catalogue bottled{
        product("b", "Blind Summit Old Sherry Finish", {"70cl"}),
        product("p1", "Old Pulteney 12 Year Old Sherry Oloroso Butt", {"70cl"}),
        product("p2", "Old Pulteney 12 Year Old Sherry Oloroso Butt", {"70cl"}),
    };
    // The shop is held by reference, so the catalogues have to be declared before the cases and
    // outlive them.
    struct Case {
        const char* what;
        const Catalogue& shop;
        QStringList hints;
        const char* row;
        QSet<QString> excluded;
        const char* variant;
        MatchConfidence confidence;
        qint64 score;
    };
    // In the first case the twins k1 and k2 reach 95, and "w", which shares only words with the
    // row, scores more. The best answer is still k1, from the row's own distillery, but as it is
    // not the strongest its twin casts no doubt on it. In the third case the twins reach 107, so
    // "w" needs its vendor's points, given by the hint "harbour", to stand above them.
    const Case cases[] = {
        {"the own distillery's first is not first, so not in doubt", shop, {}, "Caol Ila Sherry Finish 12yr 70cl", {},
            "k1/v1", MatchConfidence::high, 95},
        {"the best not excluded", shop, {}, "Blind Summit Glen Scotia Sherry Finish 12yr 70cl", {"g1/v1", "g2/v1"},
            "w/v1", MatchConfidence::high, 101},
        {"first by its vendor's points", hinted, {"harbour"}, "Caol Ila Sherry Finish 12yr 70cl", {}, "k3/v1",
            MatchConfidence::high, 107},
        {"first by the bottler and the key's leading stop word", bottled, {},
            "Blind Summit Old Pulteney Sherry Finish 12yr 70cl", {}, "p1/v1", MatchConfidence::high, 107},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ParsedShopifyVariants parsed = preParseShopifyProducts(c.shop, config);
        const std::optional<ProductMatch> best = ProductMatcher(parsed, config, c.hints).best(matcherRow("r", c.row), c.excluded);
        ASSERT_TRUE(best);
        EXPECT_EQ(best->variant.id, c.variant);
        EXPECT_EQ(best->confidence, c.confidence);
        EXPECT_EQ(best->score, c.score);
    }

    const SupplierProduct own = matcherRow("own", "Caol Ila 12yo Sherry Oloroso Butt 70cl");
    const SupplierProduct other = matcherRow("other", "Ardbeg 12yo Sherry Finish 70cl");
    // In capitals and with the age after the words, so the text equals neither row's name and has
    // to be matched by its parts.
    const QString line = "CAOL ILA SHERRY FINISH 12YR 70CL";
    const auto named = [&](const QList<SupplierProduct>& rows) {
        const std::optional<SupplierProduct> row = bestCatalogueMatchForInvoiceName(line, rows, config);
        return row ? std::optional<QString>(row->id) : std::nullopt;
    };
    // Each row alone is named, so each reaches the points it needs. Together they are 6 points
    // apart, 107 against 101, which is too close to choose.
    EXPECT_EQ(named({own}), "own");
    EXPECT_EQ(named({other}), "other");
    EXPECT_EQ(named({own, other}), std::nullopt) << "107 beside 101";
}

// Every variant the index leaves out would have been rejected, or could not have
// changed the answer: the suggestions, the best matches and the rows invoice texts
// name are those of scoring every variant (every row), over a catalogue of many
// spellings, with rows of distilleries the shop lacks and of other bottlers, whose
// answers lie among the variants sharing only words with them.
TEST(ProductMatcher, TheCandidateIndexGivesWhatScoringEveryVariantGives)
{
    const MappingConfig config;
    const QStringList distilleries{"Caol Ila", "Glen Scotia", "Glen Garioch", "Ardbeg", "Highland Park", "Port Ellen",
        "Old Pulteney", "Mystery Malt", "Kestrel Navy"};
    const QStringList words{"", "Sherry Finish", "Port Wood", "Moch", "Cask Strength", "The Distillers Edition", "Peated"};
    const QStringList ages{"", " 10 Year Old", " 12 Year Old", " Twenty-One Year Old"};
    Catalogue products;
    QList<SupplierProduct> rows;
    // Numbers the products from 1 to 252 (9 distilleries, 7 wordings, 4 ages). The remainders of n
    // then vary sizes, vendors, strengths and spellings without random numbers, so a failure
    // repeats exactly.
    int n = 0;
    for (const QString& distillery : distilleries) {
        for (const QString& word : words) {
            for (const QString& age : ages) {
                const QString id = QString::number(++n);
                const QString title = distillery + age + (word.isEmpty() ? "" : " " + word) + (n % 5 == 0 ? " 46%" : "");
                QStringList sizes{"70cl"};
                if (n % 3 == 0)
                    sizes = {"70cl", "20cl", "5cl"};
                else if (n % 4 == 0)
                    sizes = {ProductVariant::kDefaultTitle};
                // The SKU is set on a copy, which then gets a record of its own. Only the first
                // variant has a code.
                ShopifyProduct p = *product(id, title, sizes, n % 2 ? "Kestrel" : "Harbour");
                p.variants[0].sku = "SKU" + id;
                products.append(makeProductRecord(p));
                // The row's age comes from n % 3 and not from the product's age, so a row often
                // disagrees with the product it was made beside. For n = 12 the title is "Caol Ila
                // Twenty-One Year Old Port Wood" and the row starts with "Blind Summit Caol Ila
                // Port Wood 10yr".
                QString spelt = (n % 6 == 0 ? "Blind Summit " : "") + distillery + " " + word + " "
                    + QString::number(10 + n % 3) + "yr" + (n % 2 ? " 70cl" : "") + (n % 7 == 0 ? " 46% ABV" : "");
                SupplierProduct r = matcherRow("r" + id, spelt);
                // The code points at an earlier product and differs in case: row 9 gets "sku4",
                // which is the SKU of product 4. Code matches thus compete with the name's own
                // matches.
                if (n % 9 == 0)
                    r.supplierCode = "sku" + QString::number(n / 2);
                rows.append(r);
            }
        }
    }
    // Titles that hold little besides an age, a size, a kind or a strength, the sort of name that
    // gives an index few words to find it by.
    for (const char* title : {"12 Year Old", "70cl", "Single Malt Whisky", "Blind Summit Caol Ila", "46%"})
        products.append(product(QString("x") + title, title, {"70cl"}));
    // Series alike but for their numbers, of two vendors: variants that score alike,
    // some of them told apart by rows naming their number, the first ones taken.
    for (int k = 10; k < 22; ++k) {
        const QString number = QString::number(k);
        products.append(product("n" + number, "Kestrel Navy Strength No. " + number,
            k % 2 ? QStringList{"70cl", "5cl"} : QStringList{"70cl"}, k % 3 ? "Kestrel" : "Harbour"));
        products.append(product("t" + number, "Tidewater Reserve " + number));
    }
    for (const char* name : {"Kestrel Navy Strength 70cl", "Kestrel Navy Strength No. 13 70cl", "Kestrel Navy Strength No. 10",
             "Kestrel Navy Strength No 11 5cl 57%", "Navy Strength 5cl", "Tidewater Reserve 12", "Tidewater 70cl"})
        rows.append(matcherRow(QString("s") + name, name));
    // The same on the rows' side, down to a row with no name at all. Both scans must agree on
    // these too, whether or not they find something.
    for (const char* name : {"10yr 70cl", "Single Malt 46%", "", "Whisky No. 5", "The Old"})
        rows.append(matcherRow(QString("y") + name, name));
    for (const QString& word : words) {
        for (const char* other : {"Glenallachie", "Blind Summit Springbank", "Lagavulin"}) {
            const QString name = QString(other) + " " + word;
            rows.append(matcherRow("z" + name, name + " 12yr 70cl 46% ABV"));
            rows.append(matcherRow("z1" + name, name + " 1998"));
        }
    }

    const ParsedShopifyVariants parsed = preParseShopifyProducts(products, config);
    const QStringList hints{"kestrel"};
    // Each matcher serves the whole loop, so anything it carried over from one row to the next
    // would show up as a difference.
    ProductMatcher indexed(parsed, config, hints);
    ProductMatcher everyVariant(parsed, config, hints, MatchScan::everyVariant);
    // Variants n10/v1 to n12/v1 come first by id among those that tie. With a limit of three, an
    // index that picked its three before dropping the taken ones would come back short.
    const QSet<QString> taken{"7/v1", "12/v1", "n10/v1", "n11/v1", "n12/v1", "t10/v1"};
    qsizetype suggested = 0;
    qsizetype best = 0;
    for (const SupplierProduct& r : rows) {
        SCOPED_TRACE(r.supplierName.toStdString());
        const QList<ProductMatch> all = everyVariant.suggest(r, taken, 3);
        // Compares the complete matches in order, not just the ids, so a difference in points,
        // reason or confidence fails as well.
        ASSERT_EQ(indexed.suggest(r, taken, 3), all);
        suggested += all.size();
        // The best match is asked for with nothing taken and with the taken set, as an exclusion
        // can move the answer to a variant that shares only words with the row.
        for (const QSet<QString>& excluded : {QSet<QString>{}, taken}) {
            const std::optional<ProductMatch> first = everyVariant.best(r, excluded);
            ASSERT_EQ(indexed.best(r, excluded), first);
            best += first ? 1 : 0;
        }
    }
    // Two empty answers are equal too, so without these counts the comparison could pass while
    // finding nothing.
    EXPECT_GT(suggested, rows.size()) << "the sample has suggestions to compare";
    EXPECT_GT(best, rows.size()) << "the sample has best matches to compare";

    // The rows as a catalogue, some mapped, named by invoice texts: the shop's titles
    // and the rows' own names in capitals, without and with a bottle size.
    QList<SupplierProduct> catalogueRows = rows;
    // Every fourth row is mapped, the rest stay rivals of their own. There are more rows than
    // products, so the index wraps around.
    for (qsizetype i = 0; i < catalogueRows.size(); i += 4)
        catalogueRows[i].shopifyVariantId = products.at(i % products.size())->variants.first().id;
    // Parsed after the mapping is set, so both catalogues see the same mapped and unmapped rows.
    PreParsedCatalogue candidates = preParseCatalogue(catalogueRows, config);
    PreParsedCatalogue everyRow = preParseCatalogue(catalogueRows, config, MatchScan::everyVariant);
    QStringList texts;
    // std::as_const keeps the range loop from detaching the implicitly shared Qt list.
    for (const ProductRecord& p : std::as_const(products))
        texts.append(p->title);
    for (const SupplierProduct& r : std::as_const(rows))
        texts.append(r.supplierName.toUpper());
    qsizetype named = 0;
    for (const QString& text : std::as_const(texts)) {
        SCOPED_TRACE(text.toStdString());
        for (const std::optional<QString>& size : {std::optional<QString>(), std::optional<QString>("70cl")}) {
            const std::optional<SupplierProduct> row = everyRow.bestFor(text, size, config);
            ASSERT_EQ(candidates.bestFor(text, size, config), row);
            named += row ? 1 : 0;
        }
    }
    // Every text is looked up twice, once without and once with a size, so named can reach twice
    // the number of texts.
    EXPECT_GT(named, texts.size() / 2) << "the sample has named rows to compare";
}

// The suggestions bench's data at its smaller size (a supplier of 12,500 rows over 5,000
// products): the best match of every row is the one of scoring every variant, with
// nothing taken, as the bench matches them, and with the variants its mapped rows hold.
TEST(ProductMatcher, TheBenchRowsBestMatchesAreThoseOfScoringEveryVariant)
{
    const MappingConfig config;
    const Catalogue shop = bench::syntheticCatalogue(5'000);
    const QList<SupplierProduct> generated = bench::syntheticSupplierRowsOver(shop, "S0", 12'500, 1);
    // Holds the variant of every mapped row, so a mapped row matched against this set finds its
    // own variant excluded.
    QSet<QString> taken;
    for (const SupplierProduct& row : generated) {
        if (row.shopifyVariantId)
            taken.insert(*row.shopifyVariantId);
    }
    const ParsedShopifyVariants parsed = preParseShopifyProducts(shop, config);
    ProductMatcher indexed(parsed, config);
    ProductMatcher everyVariant(parsed, config, {}, MatchScan::everyVariant);
    qsizetype found = 0;
    for (qsizetype i = 0; i < generated.size(); ++i) {
        const SupplierProduct& row = generated.at(i);
        SCOPED_TRACE(row.supplierName.toStdString());
        // Every seventh row is matched with the mapped variants excluded, the others with nothing
        // excluded. The conditional yields a temporary set, which the const reference keeps alive
        // to the end of the pass.
        const QSet<QString>& excluded = i % 7 == 0 ? taken : QSet<QString>();
        const std::optional<ProductMatch> best = everyVariant.best(row, excluded);
        ASSERT_EQ(indexed.best(row, excluded), best);
        found += best ? 1 : 0;
    }
    // Guards against an empty comparison: more than 4,166 of the 12,500 rows must have a best
    // match.
    EXPECT_GT(found, generated.size() / 3) << "the rows have best matches to compare";
}

} // namespace
