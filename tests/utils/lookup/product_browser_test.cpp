/*
 * Checks how a product list is filtered, searched, sorted and described for browsing. The builders
 * make one-variant records that BrowserCatalogue::of gathers into a catalogue; browseProducts
 * answers a set of filters with positions in that catalogue, and browsedTitles turns them into
 * titles, so a comparison covers both which products stay and their order. The table tests start
 * every row from fresh filters, so no setting leaks into the next row. The search hits are the
 * exception: they are carried from call to call and must not change any result.
 */
#include "utils/lookup/product_browser.h"

#include "utils/location_label.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::lookup;

namespace {

// The id and the name do different jobs: the stock filters and the stock sort look a level up by
// id, while the catalogue's short location label is made from the name.
InventoryLevel browserLevel(const QString& id, const QString& name, qint64 available)
{
    InventoryLevel level;
    level.locationId = id;
    level.locationName = name;
    level.available = available;
    return level;
}

// The ids are derived from the title, so products in one catalogue need different titles to stay
// distinct. The price is text, which lets a row hold one that is not a number, and the type is
// absent unless given.
ProductRecord browserProduct(const QString& title, const QString& variantTitle, QList<InventoryLevel> levels,
    QString price = "30.00", std::optional<QString> type = std::nullopt)
{
    ShopifyProduct p;
    p.id = "gid://shopify/Product/" + title;
    p.title = title;
    p.productType = type;
    ProductVariant v;
    v.id = p.id + "/v";
    v.title = variantTitle;
    v.price = price;
    v.inventoryLevels = levels;
    p.variants.append(v);
    return makeProductRecord(p);
}

// The positions index c.products, so they mean something only with the catalogue that was browsed.
QStringList browsedTitles(const BrowserCatalogue& c, const BrowserFilters& f)
{
    QStringList titles;
    for (qsizetype at : browseProducts(c, f))
        titles.append(c.products[at]->title);
    return titles;
}

TEST(ProductBrowser, SizesLabelsAndTheCataloguesLocations)
{
    struct SizeCase {
        const char* variant;
        const char* title;
        double cl;
    };
    // The variant's title gives the size where it has one; "Default Title" has none, so the
    // product's title is read, in either case and with decimals: "2.5CL" gives 2.5. "12cls" is no
    // size because a letter follows the unit, and -1 stands for no size.
    for (const SizeCase& c : {SizeCase{"70cl", "Kestrel Gin", 70}, {"Default Title", "Harbour Rum 2.5CL", 2.5},
             {"Default Title", "Malt 175cl", 175}, {"Default Title", "Gift box", -1}, {"", "12cls", -1}}) {
        ShopifyProduct p;
        p.title = c.title;
        ProductVariant v;
        v.title = c.variant;
        p.variants.append(v);
        EXPECT_EQ(productSizeCl(p), c.cl) << c.title;
    }
    EXPECT_EQ(productSizeCl(ShopifyProduct{}), -1) << "no variants";

    // "Shop storage" holds two known words and storage wins over shop. "Crowbarn Yard" becomes Bar
    // because the word is found even inside another. Otherwise a long name is cut: the nine
    // letters of "Warehouse" become seven and an ellipsis, while the six of "Cellar" stay whole.
    for (const auto& [name, label] : std::vector<std::pair<QString, QString>>{{"Shop storage", "Storage"},
             {"Warehouse", "Warehou\u2026"}, {"Cellar", "Cellar"}, {"Crowbarn Yard", "Bar"}, {"Main Shop", "Shop"}})
        EXPECT_EQ(abbrevLocation(name), label) << name.toStdString();

    // Categories come out sorted and leave out the empty type of C. Locations keep the order in
    // which they first appear, each once: B brings L2, then A brings L1 and repeats L2.
    const BrowserCatalogue c = BrowserCatalogue::of({browserProduct("B", "70cl", {browserLevel("L2", "Warehouse", 1)}, "1", "Rum"),
        browserProduct("A", "70cl", {browserLevel("L1", "Shop storage", 2), browserLevel("L2", "Warehouse", 3)}, "1", "Gin"),
        browserProduct("C", "70cl", {}, "1", QString())});
    EXPECT_EQ(c.categories, (QStringList{"Gin", "Rum"}));
    EXPECT_EQ(c.locations, (QList<BrowserLocation>{{"L2", "Warehou\u2026"}, {"L1", "Storage"}}));
}

TEST(ProductBrowser, FiltersKeepWhatTheirRuleSays)
{
    // Without variants there is no size, price or stock level, so this product shows what each
    // filter does when its value is missing.
    ShopifyProduct noVariants;
    noVariants.id = "p0";
    noVariants.title = "Empty";
    // The four stock levels, -2, 0, 3 and 9, fall on different sides of the stock options' limits.
    const BrowserCatalogue c = BrowserCatalogue::of({
        browserProduct("Gin 75cl", "Default Title", {browserLevel("L1", "Shop", -2)}, "20.00"),
        browserProduct("Rum", "5cl", {browserLevel("L1", "Shop", 0)}, "4.50"),
        browserProduct("Sample 2.5cl", "Default Title", {browserLevel("L1", "Shop", 3)}, "bad"),
        browserProduct("vodka", "70cl", {browserLevel("L1", "Shop", 9)}, "15"),
        makeProductRecord(noVariants),
    });
    struct Case {
        const char* what;
        std::function<void(BrowserFilters&)> set;
        QStringList kept;
    };
    // A size matches as a value, not as text: "5cl" keeps Rum but neither 75cl nor 2.5cl, which
    // end in the same letters. The price range 4.5 to 15 keeps Rum and vodka, which sit exactly on
    // its ends, and drops both the unreadable price and the product with none. A product with no
    // level at L1 counts as out of stock, so Empty is kept beside -2 and 0.
    const std::vector<Case> cases{
        {"none", [](BrowserFilters&) {}, {"Gin 75cl", "Rum", "Sample 2.5cl", "vodka", "Empty"}},
        {"search", [](BrowserFilters& f) { f.search = "  RUM "; }, {"Rum"}},
        {"letter", [](BrowserFilters& f) { f.letter = QChar('V'); }, {"vodka"}},
        {"5cl is that size only", [](BrowserFilters& f) { f.sizes = {"5cl"}; }, {"Rum"}},
        {"price both inclusive", [](BrowserFilters& f) { f.minPrice = 4.5; f.maxPrice = 15; }, {"Rum", "vodka"}},
        {"out of stock keeps negatives", [](BrowserFilters& f) { f.stock["L1"] = StockOption::outOfStock; },
            {"Gin 75cl", "Rum", "Empty"}},
        {"negative", [](BrowserFilters& f) { f.stock["L1"] = StockOption::negative; }, {"Gin 75cl"}},
        {"low", [](BrowserFilters& f) { f.stock["L1"] = StockOption::low; }, {"Sample 2.5cl"}},
        {"in stock", [](BrowserFilters& f) { f.stock["L1"] = StockOption::inStock; }, {"vodka"}},
    };
    for (const Case& k : cases) {
        BrowserFilters f;
        k.set(f);
        EXPECT_EQ(browsedTitles(c, f), k.kept) << k.what;
    }
}

TEST(ProductBrowser, SearchReadsVendorsSkusAndBarcodesWithinEachProduct)
{
    ShopifyProduct gin;
    gin.title = "Kestrel Gin";
    gin.vendor = "Ward Wines";
    ProductVariant v;
    v.sku = "KG-70";
    v.barcode = "5012345678900";
    gin.variants.append(v);
    ShopifyProduct rum;
    rum.title = "Harbour Rum";
    const BrowserCatalogue c = BrowserCatalogue::of({makeProductRecord(gin), makeProductRecord(rum)});
    // "678900" is only the tail of the barcode, so a match may start anywhere in a text. The gin's
    // barcode ends in 00 and the next product's title starts with Harbour, so "00harbour" would be
    // found if the two were simply run together, and the query with a line break if they were
    // joined by one.
    for (const auto& [query, kept] : std::vector<std::pair<QString, QStringList>>{{"ward", {"Kestrel Gin"}},
             {"kg-70", {"Kestrel Gin"}}, {"678900", {"Kestrel Gin"}}, {"r", {"Kestrel Gin", "Harbour Rum"}},
             // Never across the end of one product's text into the next's.
             {"00harbour", {}}, {"5012345678900\nharbour", {}}}) {
        BrowserFilters f;
        f.search = query;
        EXPECT_EQ(browsedTitles(c, f), kept) << query.toStdString();
    }
}

// The hits of one call are handed to the next, which may search only among them when the new text
// extends the old. That shortcut is valid only while typing on: "ke" after "kes" has to bring back
// Kelpie Ale and Keg.
TEST(ProductBrowser, TypingOnSearchesTheLastHitsAndFindsWhatAFreshSearchFinds)
{
    Catalogue products;
    for (const char* title : {"Kestrel Gin", "Kestrel Rum", "Harbour Rum", "Kelpie Ale", "Ward Gin 5cl", "Keg"}) {
        ShopifyProduct p;
        p.title = title;
        // The vendor is crossed with the title, so "kes" finds Ward Gin 5cl through its vendor
        // while the other matches come from titles.
        p.vendor = QString(title).startsWith("Ward") ? "Kestrel Wines" : "Ward Wines";
        products.append(makeProductRecord(p));
    }
    const BrowserCatalogue c = BrowserCatalogue::of(products);
    // Declared outside the loop so that each search starts from what the previous one left; a new
    // object per round would test nothing but fresh searches.
    BrowserSearchHits hits;
    // Typing on, deleting, retyping, starting over, a separator and an empty field, each
    // against a fresh search of the same filters.
    for (const char* typed : {"k", "ke", "kes", "KEST", "kes", "ke", "kel", "r", "ru", "rum", "", "rum", "wines\nk",
             "wines", "wines k", " gin", "gin 5"}) {
        BrowserFilters f;
        f.search = QString::fromUtf8(typed);
        const QList<qsizetype> narrowed = browseProducts(c, f, &hits);
        EXPECT_EQ(narrowed, browseProducts(c, f)) << typed;
    }
}

TEST(ProductBrowser, SortsAndClearingKeepTheBasis)
{
    const BrowserCatalogue c = BrowserCatalogue::of({
        browserProduct("gin", "70cl", {browserLevel("L1", "Shop", 1)}),
        browserProduct("Rum", "Default Title", {browserLevel("L1", "Shop", 5)}),
        browserProduct("Ale", "5cl", {browserLevel("L1", "Shop", 5)}),
        browserProduct("Brandy", "100cl", {browserLevel("L1", "Shop", 0)}),
    });
    struct Case {
        const char* what;
        std::function<void(BrowserFilters&)> set;
        QStringList order;
    };
    // Names compare by character code, so "gin" follows "Rum". A missing size is -1 and would lead
    // an ascending sort if compared as a number; Rum must come last both ways.
    const std::vector<Case> cases{
        {"catalogue order", [](BrowserFilters&) {}, {"gin", "Rum", "Ale", "Brandy"}},
        {"A-Z puts lower case last", [](BrowserFilters& f) { f.nameSort = NameSort::az; }, {"Ale", "Brandy", "Rum", "gin"}},
        {"Z-A", [](BrowserFilters& f) { f.nameSort = NameSort::za; }, {"gin", "Rum", "Brandy", "Ale"}},
        {"largest first, no size last", [](BrowserFilters& f) { f.sizeSort = SizeSort::desc; }, {"Brandy", "gin", "Ale", "Rum"}},
        {"smallest first, no size last", [](BrowserFilters& f) { f.sizeSort = SizeSort::asc; }, {"Ale", "gin", "Brandy", "Rum"}},
        {"stock beats size, then title",
            [](BrowserFilters& f) {
                // By size alone Brandy, at 100cl, would lead; with stock deciding first it is
                // last, at 0. Ale and Rum tie at 5, and Ale goes first although Rum precedes it in
                // the catalogue.
                f.sizeSort = SizeSort::desc;
                f.stockSortLocation = "L1";
                f.stockSortDirection = StockSort::highLow;
            },
            {"Ale", "Rum", "gin", "Brandy"}},
    };
    for (const Case& k : cases) {
        BrowserFilters f;
        k.set(f);
        EXPECT_EQ(browsedTitles(c, f), k.order) << k.what;
    }

    BrowserFilters f;
    f.basis = PriceBasis::cost;
    EXPECT_FALSE(f.active()) << "the basis alone is no filter";
    f.search = " ";
    f.sizes = {"5cl"};
    EXPECT_TRUE(f.active());
    // Clearing drops the search and the sizes but leaves the price basis, which active() does not
    // count as a filter either.
    f.clear();
    EXPECT_FALSE(f.active());
    EXPECT_EQ(f.basis, PriceBasis::cost);
}

TEST(ProductBrowser, TileLinesAndStockLabels)
{
    ShopifyProduct p;
    p.title = "Kestrel Gin";
    p.vendor = "Kestrel";
    ProductVariant v;
    v.title = "70cl";
    v.sku = "KG70";
    v.price = "32.5";
    v.unitCost = 18.0;
    p.variants.append(v);
    // The price is shown as its text stands, so "32.5" stays £32.5, while the cost is a number and
    // gets two decimals. The product's line is the variant's line with the vendor in front.
    EXPECT_EQ(productDetailLine(p), "Kestrel \u00b7 70cl \u00b7 SKU: KG70 \u00b7 \u00a332.5 \u00b7 Cost: \u00a318.00");
    EXPECT_EQ(variantDetailLine(v), "70cl \u00b7 SKU: KG70 \u00b7 \u00a332.5 \u00b7 Cost: \u00a318.00");
    // The variant part is left out both for a null variant and for one whose title is empty.
    EXPECT_EQ(stockEditLabel(p, nullptr, "Shop"), "Kestrel Gin @ Shop");
    EXPECT_EQ(stockEditLabel(p, &v, "Bar"), "Kestrel Gin \u2014 70cl @ Bar");
    ProductVariant plain;
    EXPECT_EQ(stockEditLabel(p, &plain, "Bar"), "Kestrel Gin @ Bar");
}

} // namespace

