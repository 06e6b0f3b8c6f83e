/*
 * Checks the pricing table from catalogue to screen. Products are flattened into one PricingRow
 * for each variant with a readable price, a search index is made from those rows, and filters
 * return the positions of the rows that stay. Paging and the selection count then work on what is
 * left. The helpers at the top build small catalogues and turn rows or positions into variant ids,
 * so a case can state its result as a list of ids.
 */
#include "models/online_store/shopify_product.h"
#include "utils/pricing/pricing_table.h"

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::pricing;

namespace {

// The title defaults to the placeholder of a product without variants, which the table must hide.
ProductVariant variant(const QString& id, const QString& price, std::optional<double> cost = std::nullopt,
    const QString& title = ProductVariant::kDefaultTitle)
{
    ProductVariant v;
    v.id = id;
    v.title = title;
    v.price = price;
    v.unitCost = cost;
    v.inventoryItemId = id + QStringLiteral("-item");
    return v;
}

ShopifyProduct productOf(const QString& id, const QString& title, QList<ProductVariant> variants)
{
    ShopifyProduct p;
    p.id = id;
    p.title = title;
    p.variants = std::move(variants);
    return p;
}

// Products that need a type, suppliers or a SKU are built with productOf and turned into records
// by the test itself.
ProductRecord tableProduct(const QString& id, const QString& title, QList<ProductVariant> variants)
{
    return makeProductRecord(productOf(id, title, std::move(variants)));
}

InventoryLevel shopLevel(qint64 available)
{
    return InventoryLevel{QStringLiteral("loc-shop"), QStringLiteral("Shop floor"), available, available};
}

QStringList idsOf(const QList<PricingRow>& rows)
{
    QStringList ids;
    for (const PricingRow& row : rows)
        ids.append(row.variantId);
    return ids;
}

// Filters give positions in the rows, not copies, so the same rows must be passed here as were
// filtered.
QStringList idsOf(const QList<PricingRow>& rows, const QList<qsizetype>& kept)
{
    QStringList ids;
    for (qsizetype at : kept)
        ids.append(rows[at].variantId);
    return ids;
}

// The index is made from the very rows it is used with, as it is only read for those.
QList<qsizetype> kept(const QList<PricingRow>& rows, const PricingFilters& filters)
{
    return applyPricingFilters(rows, PricingSearchIndex(rows), filters);
}

TEST(PricingTable, RowFiguresAndMarginBands)
{
    // At 20.00 a cost of 10.00 is 12.00 with VAT, leaving 8.00, or 40%. The middle band includes
    // both 20% and 30%, and the unrounded figure decides: 19.999% is low though it would be shown
    // as 20.0. The suggested price also starts from the full cost: 10.005 gives 17.15, where the
    // displayed 10.01 would give 17.16. At a price of 0 the loss is still shown, but no percentage
    // exists and so no band.
    const struct {
        const char* name;
        QString price;
        std::optional<double> cost;
        std::optional<qint64> costPence, withVat, margin, suggested;
        bool low, mid, high;
    } cases[] = {
        {"cost 10 at 20: 40 %", "20.00", 10.0, 1000, 1200, 800, 1714, false, false, true},
        {"20.0 % is 20–30%", "15.00", 10.0, 1000, 1200, 300, 1714, false, true, false},
        {"30.0 % is 20–30%", "60.00", 35.0, 3500, 4200, 1800, 6000, false, true, false},
        {"19.999 % shows 20.0 but is < 20%", "15.00", 10.0001, 1000, 1200, 300, 1714, true, false, false},
        {"a cost with four decimals", "10.00", 8.3333, 833, 1000, 0, 1429, true, false, false},
        {"no cost: no ticks", "20.00", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false},
        {"a price of 0", "0.00", 5.0, 500, 600, -600, 857, false, false, false},
        {"a cost of 10.005 shows £10.01", "20.00", 10.005, 1001, 1201, 799, 1715, false, false, true},
        {"a cost of 0.00 is no cost for margins", "20.00", 0.0, 0, 0, std::nullopt, std::nullopt, false, false, false},
        {"a cost below 0 likewise", "20.00", -1.0, -100, -120, std::nullopt, std::nullopt, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<PricingRow> rows = buildPricingRows({tableProduct("p", "Gin", {variant("v", c.price, c.cost)})});
        // The row is read by position next, so a dropped row has to end the test here.
        ASSERT_EQ(rows.size(), 1);
        const PricingRow& row = rows[0];
        EXPECT_EQ(row.costPence(), c.costPence);
        EXPECT_EQ(row.costWithVatPence(), c.withVat);
        EXPECT_EQ(row.marginPence(), c.margin);
        EXPECT_EQ(row.suggestedPence(), c.suggested);
        EXPECT_EQ(row.isLow(), c.low);
        EXPECT_EQ(row.isMid(), c.mid);
        EXPECT_EQ(row.isHigh(), c.high);
    }
    const PricingRow forty = buildPricingRows({tableProduct("p", "Gin", {variant("v", "20.00", 10.0)})})[0];
    EXPECT_DOUBLE_EQ(*forty.marginPct(), 40.0);
    // Counted as a real cost, 0 would be a margin of 100% and land in the high band; it belongs
    // with the rows without data.
    const QList<PricingRow> free = buildPricingRows({tableProduct("p", "Gin", {variant("v", "20.00", 0.0)})});
    EXPECT_EQ(free[0].marginPct(), std::nullopt);
    EXPECT_EQ(kept(free, {.margin = MarginFilter::noData}).size(), 1);
    EXPECT_TRUE(kept(free, {.margin = MarginFilter::high}).isEmpty());
}

TEST(PricingTable, RowsLeaveOutUnreadablePricesAndDefaultTitles)
{
    // An unreadable price removes the row, as nothing could be worked out from it, while an
    // unreadable compare-at price only leaves that one field empty.
    ProductVariant odd = variant("v2", "n/a", 1.0);
    ProductVariant compare = variant("v3", "12.50", std::nullopt, QStringLiteral("70cl"));
    compare.compareAtPrice = QStringLiteral("not a price");
    const QList<PricingRow> rows
        = buildPricingRows({tableProduct("p1", "Default Gin", {variant("v1", "20.00")}), tableProduct("p2", "Rum", {odd, compare})});
    EXPECT_EQ(idsOf(rows), (QStringList{"v1", "v3"}));
    EXPECT_TRUE(rows[0].variantTitle.isEmpty());
    EXPECT_EQ(rows[1].variantTitle, "70cl");
    EXPECT_EQ(rows[1].compareAtPence, std::nullopt);
    // Each row keeps a way back to its product, which must still be right after a row before it
    // was dropped.
    EXPECT_EQ(rows[1].product->id, "p2");

    PricingFilters search;
    // The placeholder title is blank in the row, so searching for it finds nothing, even with a
    // product called Default Gin in the list.
    search.search = QStringLiteral("  DEFAULT title ");
    EXPECT_TRUE(kept(rows, search).isEmpty());
}

TEST(PricingTable, SizesMatchWhereNoDigitOrPointComesBefore)
{
    // The character before the size decides: 5cl inside 75cl or 2.5cl belongs to a larger number.
    // A rejected place does not end the search, so in "gin 75cl and 5cl" the second one is still
    // found.
    const struct {
        const char* text;
        const char* size;
        bool matches;
    } cases[] = {
        {"5cl gin", "5cl", true},
        {"75cl gin", "5cl", false},
        {"2.5cl gin", "5cl", false},
        {"gin 75cl and 5cl", "5cl", true},
        {"gin (5cl)", "5cl", true},
        {"gin 2.5cl", "2.5cl", true},
        {"gin 12.5cl", "2.5cl", false},
        {"rum 70cl", "70cl", true},
        {"rum", "70cl", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(textHasSize(QString::fromUtf8(c.text), QString::fromUtf8(c.size)), c.matches);
    }

    // The size may stand in the variant title (a) or in the product title (c). Rows d and e hold
    // 75cl and 2.5cl, which must not pass for 5cl.
    const Catalogue products{tableProduct("p1", "Gin", {variant("a", "30", {}, "70cl"), variant("b", "5", {}, "5cl")}),
        tableProduct("p2", "Rum 70cl", {variant("c", "30")}), tableProduct("p3", "Port", {variant("d", "9", {}, "75cl")}),
        tableProduct("p4", "Whisky", {variant("e", "4", {}, "2.5cl")})};
    const QList<PricingRow> rows = buildPricingRows(products);
    PricingFilters filters;
    filters.sizes = {QStringLiteral("70cl")};
    EXPECT_EQ(idsOf(rows, kept(rows, filters)), (QStringList{"a", "c"}));
    filters.sizes = {QStringLiteral("5cl")};
    EXPECT_EQ(idsOf(rows, kept(rows, filters)), (QStringList{"b"}));
}

TEST(PricingTable, FiltersCombineAndKeepOrder)
{
    // Stocks of 2, 3 and 6 lie on both sides of the limit of 5, and r2 has no level at all.
    // Margins are 60% for both gins, 10% for the rum and unknown for the vodka, so each filter has
    // rows to keep and rows to drop.
    ProductVariant two = variant("g1", "30.00", 10.0, QStringLiteral("70cl"));
    two.inventoryLevels = {shopLevel(2)};
    ProductVariant three = variant("g2", "3.00", 1.0, QStringLiteral("5cl"));
    three.inventoryLevels = {shopLevel(3)};
    ProductVariant six = variant("r1", "20.00", 15.0);
    six.inventoryLevels = {shopLevel(6)};
    ProductVariant none = variant("r2", "20.00");
    ShopifyProduct gin = productOf("p1", "Gin", {two, three});
    gin.productType = QStringLiteral("Gin");
    ShopifyProduct rum = productOf("p2", "Aged Rum", {six});
    rum.productType = QStringLiteral("Rum");
    rum.suppliers = QStringLiteral("Dunmore Wines");
    const Catalogue products{makeProductRecord(gin), makeProductRecord(rum), tableProduct("p3", "Vodka", {none})};
    const QList<PricingRow> rows = buildPricingRows(products);

    // The lists for the filter menus come from the same catalogue. The vodka has no type and adds
    // no category, and the location shared by three variants is listed once.
    const PricingCatalogue prepared = preparePricingCatalogue(products);
    EXPECT_EQ(prepared.rows.size(), rows.size());
    EXPECT_EQ(prepared.categories, (QStringList{"Gin", "Rum"}));
    ASSERT_EQ(prepared.locations.size(), 1);
    EXPECT_EQ(prepared.locations[0].second, "Shop floor");

    // Filters are joined by "and", and an unset one lets all rows through. A variant without a
    // level at the location counts as 0 there, so r2 is out of stock. In the last case the search
    // keeps three rows, of which only the rum has a low margin. Designated initialisers have to
    // follow the order in which the fields are declared.
    const struct {
        const char* name;
        PricingFilters filters;
        QStringList kept;
    } cases[] = {
        {"nothing set", {}, {"g1", "g2", "r1", "r2"}},
        {"Low (1–5): 2 + 3 keeps both, 6 goes, none is 0",
            {.stock = {{QStringLiteral("loc-shop"), StockChoice::low}}}, {"g1", "g2"}},
        {"Out of stock", {.stock = {{QStringLiteral("loc-shop"), StockChoice::outOfStock}}}, {"r2"}},
        {"In stock (>5)", {.stock = {{QStringLiteral("loc-shop"), StockChoice::inStock}}}, {"r1"}},
        {"Any", {.stock = {{QStringLiteral("loc-shop"), StockChoice::any}}}, {"g1", "g2", "r1", "r2"}},
        {"search a supplier", {.search = QStringLiteral("dunmore")}, {"r1"}},
        {"letter A", {.letter = QChar('a')}, {"r1"}},
        {"category", {.category = QStringLiteral("Gin")}, {"g1", "g2"}},
        {"> 30%", {.margin = MarginFilter::high}, {"g1", "g2"}},
        {"< 20%", {.margin = MarginFilter::low}, {"r1"}},
        {"No cost data", {.margin = MarginFilter::noData}, {"r2"}},
        {"category and size", {.sizes = {QStringLiteral("5cl")}, .category = QStringLiteral("Gin")}, {"g2"}},
        {"a search (both gins and the aged rum) and < 20%", {.search = QStringLiteral("g"), .margin = MarginFilter::low},
            {"r1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(rows, kept(rows, c.filters)), c.kept);
    }
}

TEST(PricingTable, SearchFindsEachTextOfARowAndNeverAcrossTwo)
{
    // The words are spread over product title, variant title, SKU and suppliers, so each search
    // below shows which text was looked at. A match in the product title or suppliers keeps all of
    // its variants; one in a variant title or SKU keeps just that row.
    ProductVariant seventy = variant("g1", "30.00", std::nullopt, QStringLiteral("70cl Magnum"));
    seventy.sku = QStringLiteral("GIN-70");
    ShopifyProduct gin = productOf("p1", "Harbour Gin", {seventy, variant("g2", "5.00", std::nullopt, "5cl")});
    gin.suppliers = QStringLiteral("Ward Wines");
    ShopifyProduct rum = productOf("p2", "Dark Rum", {variant("r1", "20.00")});
    rum.suppliers = QStringLiteral("Old Ben");
    // A title holding the index's own separator is still found whole, and only where it is.
    const Catalogue products{makeProductRecord(gin), makeProductRecord(rum),
        tableProduct("p3", QStringLiteral("Odd\u001fName"), {variant("o1", "9.00")})};
    const QList<PricingRow> rows = buildPricingRows(products);
    // A match has to lie inside one text. "gin70cl" would join a product title to a variant title,
    // and "winesdark" the suppliers of one product to the next title. Typing the separator between
    // two texts must not join them either, yet it is found where a title really contains it.
    const struct {
        const char* search;
        QStringList kept;
    } cases[] = {
        {"harbour", {"g1", "g2"}},
        {"MAGNUM", {"g1"}},
        {"gin-70", {"g1"}},
        {"ward", {"g1", "g2"}},
        {"r", {"g1", "g2", "r1"}},
        {"ben", {"r1"}},
        // The end of one text and the start of the next, in a row and across rows.
        {"gin70cl", {}},
        {"winesdark", {}},
        {"benodd", {}},
        {"odd\u001fname", {"o1"}},
        {"odd\u001f", {"o1"}},
        {"\u001fname", {"o1"}},
        {"gin\u001f70cl", {}},
        {"zzz", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        EXPECT_EQ(idsOf(rows, kept(rows, {.search = QString::fromUtf8(c.search)})), c.kept);
    }
    // An index made of other rows is not read: the rows are searched one by one.
    EXPECT_EQ(idsOf(rows, applyPricingFilters(rows, PricingSearchIndex(), {.search = QStringLiteral("ward")})),
        (QStringList{"g1", "g2"}));
}

TEST(PricingTable, PagesAndSelection)
{
    // A page holds 30 rows, and the result lists the number of pages, the page counted from 0, its
    // first row and its row count. No rows still make one empty page, and exactly 30 do not open a
    // second.
    EXPECT_EQ(pricingPage(0, 0), (PricingPage{1, 0, 0, 0}));
    EXPECT_EQ(pricingPage(30, 0), (PricingPage{1, 0, 0, 30}));
    // 31 rows: two pages, the second holding one.
    EXPECT_EQ(pricingPage(31, 1), (PricingPage{2, 1, 30, 1}));
    // Narrowed to 5 while on page 2: page 1 of 1 with those 5.
    EXPECT_EQ(pricingPage(5, 1), (PricingPage{1, 0, 0, 5}));
    // A page below 0 is brought back to the first.
    EXPECT_EQ(pricingPage(31, -3), (PricingPage{2, 0, 0, 30}));

    const Catalogue products{tableProduct("p1", "Gin", {variant("a", "1")}), tableProduct("p2", "Rum", {variant("b", "1")})};
    const QList<PricingRow> rows = buildPricingRows(products);
    PricingFilters gin;
    gin.search = QStringLiteral("gin");
    // A selection may still hold the id of a variant that is no longer in the table; it matches no
    // row and is not counted.
    const QSet<QString> selected{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("gone")};
    EXPECT_EQ(pricingSelectionCount(rows, {0, 1}, selected), 2);
    // Only rows left by the filter count: b is still selected but hidden, so the count falls from
    // 2 to 1 while the selection itself is unchanged.
    EXPECT_EQ(pricingSelectionCount(rows, kept(rows, gin), selected), 1);
}

} // namespace
