#include "utils/purchasing/stock_tab_rows.h"

#include "utils/purchasing/reorder_cart_summary.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kRed(0xF4, 0x43, 0x36);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kGreen(0x4C, 0xAF, 0x50);

// A product of one variant with its stock at each location given.
ProductRecord productOf(const QString& id, const QString& title, QList<qint64> levels, std::optional<qint64> minStock = {},
    const QString& variantTitle = ProductVariant::kDefaultTitle, std::optional<QString> type = {})
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + id;
    product.title = title;
    product.minStock = minStock;
    product.productType = std::move(type);
    ProductVariant variant;
    variant.id = "gid://shopify/ProductVariant/" + id;
    variant.title = variantTitle;
    for (qsizetype i = 0; i < levels.size(); ++i)
        variant.inventoryLevels.append({QString::number(i), QStringLiteral("Location %1").arg(i), levels[i], levels[i]});
    product.variants.append(variant);
    return makeProductRecord(std::move(product));
}

SupplierProduct rowOf(const QString& supplier, const QString& name, const QString& variant, double price,
    std::optional<qint64> pack, std::optional<double> bottle = {})
{
    SupplierProduct row;
    row.id = supplier + "-" + variant;
    row.supplierId = supplier;
    row.supplierName = name;
    row.supplierCode = "C-" + variant;
    row.price = price;
    row.packSize = pack;
    row.bottlePrice = bottle;
    row.shopifyProductId = "gid://shopify/Product/" + variant;
    row.shopifyVariantId = "gid://shopify/ProductVariant/" + variant;
    return row;
}

Supplier supplierOf(const QString& id, const QString& name, std::optional<CasePolicy> policy)
{
    Supplier supplier;
    supplier.id = id;
    supplier.name = name;
    supplier.casePolicy = policy;
    return supplier;
}

// One row of the supplier "s1" with the stock and minimum given.
StockRow rowWith(std::optional<qint64> stock, std::optional<qint64> minStock, std::optional<qint64> pack = 6)
{
    StockRow row;
    row.row = rowOf("s1", "Hedgerow Gin", "1", 54, pack);
    row.stock = stock;
    row.minStock = minStock;
    return row;
}

TEST(StockTabRowsTest, ToneLabelShortfallAndSuggestionOfARow)
{
    struct Case {
        const char* what;
        std::optional<qint64> stock;
        std::optional<qint64> minStock;
        bool byBottle;
        std::optional<qint64> pack;
        StockLine line;
        qint64 suggested;
    };
    const QList<Case> cases{
        {"no stock data", std::nullopt, 5, false, 6, {"No stock data", kGrey, 5, std::nullopt}, 1},
        {"4 against 4 is green with no shortfall", 4, 4, false, 6, {"Stock: 4", kGreen, 4, std::nullopt}, 1},
        {"-2 against 5 is out of stock, 7 below", -2, 5, false, 6, {"Out of stock", kRed, 5, 7}, 2},
        {"no minimum is green", 3, std::nullopt, false, 6, {"Stock: 3", kGreen, std::nullopt, std::nullopt}, 1},
        {"3 against 10 by the case", 3, 10, false, 6, {"Stock: 3", kOrange, 10, 7}, 2},
        {"3 against 10 by the bottle", 3, 10, true, 6, {"Stock: 3", kOrange, 10, 7}, 7},
        {"1000 short by the case", 0, 1000, false, 6, {"Out of stock", kRed, 1000, 1000}, 99},
        {"1000 short by the bottle", 0, 1000, true, 6, {"Out of stock", kRed, 1000, 1000}, 1000},
        {"12000 short by the bottle", 0, 12000, true, 6, {"Out of stock", kRed, 12000, 12000}, 9999},
        {"no pack size counts as 6", 0, 13, false, std::nullopt, {"Out of stock", kRed, 13, 13}, 3},
        {"a pack size of 0 counts as 6", 0, 13, false, 0, {"Out of stock", kRed, 13, 13}, 3},
        {"no stock data and no minimum", std::nullopt, std::nullopt, false, 6,
            {"No stock data", kGrey, std::nullopt, std::nullopt}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const StockRow row = rowWith(c.stock, c.minStock, c.pack);
        EXPECT_EQ(stockLineOf(row), c.line);
        EXPECT_EQ(suggestedQty(row, c.byBottle), c.suggested);
    }
}

TEST(StockTabRowsTest, TheCartLineOrdersByTheCaseOrByTheBottle)
{
    StockRow row = rowWith(3, 10);
    row.product = productOf("1", "Hedgerow Gin 70cl", {3});
    row.variant = &row.product->variants.front();

    const SupplierOrderLine byCase = cartLineFor(row, false);
    EXPECT_EQ(byCase, (SupplierOrderLine{QString("s1-1"), "gid://shopify/ProductVariant/1", "Hedgerow Gin 70cl",
                          std::nullopt, QString("C-1"), 2, 54, 6}));
    const SupplierOrderLine byBottle = cartLineFor(row, true);
    EXPECT_EQ(byBottle.casesOrdered, 7);
    EXPECT_EQ(byBottle.unitPrice, 9);
    EXPECT_EQ(byBottle.packSize, 1);
    // "Default Title" gives no variant title, and the cart row shows the name alone.
    EXPECT_EQ(cartLineTitle(byCase), "Hedgerow Gin 70cl");

    // Without a pack size: the line holds cases of 6, the bottle price is the case price.
    for (const std::optional<qint64> pack : {std::optional<qint64>(), std::optional<qint64>(0)}) {
        SCOPED_TRACE(pack.value_or(-1));
        StockRow loose = rowWith(0, 13, pack);
        EXPECT_EQ(cartLineFor(loose, false).packSize, 6);
        EXPECT_EQ(cartLineFor(loose, false).casesOrdered, 3);
        EXPECT_EQ(cartLineFor(loose, true).unitPrice, 54);
    }
    EXPECT_EQ(stockRowDetail(rowWith(0, 1, std::nullopt).row), "C-1  ·  £54.00  ·  £54.00/btl");
    SupplierProduct priced = rowWith(0, 1).row;
    priced.bottlePrice = 8.5;
    priced.rrp = 12;
    EXPECT_EQ(stockRowDetail(priced), "C-1  ·  £54.00/cs6  ·  £8.50/btl  ·  RRP £12.00");

    // A variant of its own title; a row whose product the shop lacks is named by the supplier.
    StockRow titled = rowWith(1, 2);
    titled.product = productOf("1", "Hedgerow Gin", {1}, std::nullopt, "35cl");
    titled.variant = &titled.product->variants.front();
    EXPECT_EQ(cartLineTitle(cartLineFor(titled, false)), "Hedgerow Gin — 35cl");
    EXPECT_EQ(cartLineFor(rowWith(1, 2), false).productName, "Hedgerow Gin");
    EXPECT_EQ(cartLineFor(rowWith(1, 2), false).variantTitle, std::nullopt);
}

TEST(StockTabRowsTest, TheCheaperOfferIsTheLowestBelowTheRowsBottlePrice)
{
    StockRow row = rowWith(0, 6, 6);
    row.row.price = 114; // £19.00 a bottle
    row.offers = {{"Coastal Wines", 120, 20, 6}, {"Highland Direct", 111, 18.5, 6}};
    const std::optional<AltSupplierInfo> cheaper = cheaperAlt(row);
    ASSERT_TRUE(cheaper);
    EXPECT_EQ(cheaperAltMessage(*cheaper), "Added — but Highland Direct is cheaper at £18.50/btl.");
    row.offers = {{"Coastal Wines", 114, 19, 6}};
    EXPECT_EQ(cheaperAlt(row), std::nullopt);
}

TEST(StockTabRowsTest, TheTabsRowsComeFromOneLookUpOfStockProductsOffersAndRules)
{
    const Catalogue shop{productOf("1", "Hedgerow Gin", {3, 4, -1}), productOf("2", "Sloe Gin", {0}, 12),
        productOf("3", "Claret", {1}, std::nullopt, ProductVariant::kDefaultTitle, "Wine"), productOf("4", "Rum", {9})};
    QList<SupplierProduct> active{rowOf("s1", "sloe", "2", 60, 6), rowOf("s1", "Hedgerow", "1", 54, 6),
        rowOf("s2", "Gin from s2", "1", 66, 6), rowOf("gone", "Gin from nobody", "1", 48, std::nullopt),
        rowOf("s1", "Claret", "3", 72, 6), rowOf("s1", "Ghost", "9", 10, 1), rowOf("s1", "Rum", "4", 30, 6)};
    SupplierProduct unmapped = rowOf("s1", "Unmapped", "5", 10, 6);
    unmapped.shopifyProductId.reset();
    unmapped.shopifyVariantId.reset();
    active.append(unmapped);
    ReorderThreshold rule;
    rule.variantId = "gid://shopify/ProductVariant/4";
    rule.threshold = 8;
    ReorderThreshold ghostRule = rule;
    ghostRule.variantId = "gid://shopify/ProductVariant/9";
    ghostRule.threshold = 3;
    const QList<Supplier> suppliers{supplierOf("s1", "Speyside", CasePolicy::splitCase), supplierOf("s2", "Lowland", {})};

    const StockTabRows tab = stockTabRows("s1", active, shop, {rule, ghostRule}, suppliers);
    EXPECT_TRUE(tab.orderByBottle);
    QStringList names;
    for (const StockRow& row : tab.rows)
        names << row.row.supplierName;
    // Code-unit order: capitals first; the unmapped row is left out.
    EXPECT_EQ(names, (QStringList{"Claret", "Ghost", "Hedgerow", "Rum", "sloe"}));

    const StockRow& gin = tab.rows[2];
    EXPECT_EQ(gin.stock, 6); // every location
    EXPECT_EQ(gin.minStock, 2); // the default maximum of a full-size bottle
    EXPECT_EQ(gin.offers, (QList<AltSupplierInfo>{{"Lowland", 66, 11, 6}, {"gone", 48, 48, std::nullopt}}));
    EXPECT_EQ(tab.rows[0].minStock, 6); // a wine's default maximum
    EXPECT_EQ(tab.rows[3].minStock, 8); // the reorder rule
    EXPECT_EQ(tab.rows[4].minStock, 12); // the product's min-stock setting
    // A variant the shop lacks: no stock data, the minimum from its rule only.
    const StockRow& ghost = tab.rows[1];
    EXPECT_EQ(ghost.stock, std::nullopt);
    EXPECT_EQ(ghost.product, nullptr);
    EXPECT_EQ(ghost.minStock, 3);

    // A supplier missing from the list is ordered by the case; without the shop
    // catalogue every row has no stock data and no default maximum.
    const StockTabRows missing = stockTabRows("s1", active, {}, {rule}, {});
    EXPECT_FALSE(missing.orderByBottle);
    EXPECT_EQ(missing.rows[2].offers.front().supplierName, "s2");
    for (const StockRow& row : missing.rows)
        EXPECT_EQ(stockLineOf(row).text, "No stock data");
    EXPECT_EQ(missing.rows[0].minStock, std::nullopt);
    EXPECT_EQ(missing.rows[3].minStock, 8);
    EXPECT_TRUE(stockTabRows("s3", active, shop, {}, suppliers).rows.isEmpty());
}

TEST(StockTabRowsTest, TheBannerCountsProductsQuantityAndWholePence)
{
    const SupplierOrderLine oneCase{std::nullopt, "v1", "Gin", std::nullopt, std::nullopt, 1, 54, 6};
    const SupplierOrderLine bottles{std::nullopt, "v2", "Rum", std::nullopt, std::nullopt, 3, 12.25, 1};
    const SupplierOrderLine cases{std::nullopt, "v3", "Sloe", std::nullopt, std::nullopt, 2, 45.5, 6};
    EXPECT_EQ(cartBannerText({oneCase}), "Reorder cart: 1 product · 1 case · £54.00");
    EXPECT_EQ(cartBannerText({bottles, cases}), "Reorder cart: 2 products · 5 items · £127.75");
    EXPECT_EQ(cartBannerText({cases, oneCase}), "Reorder cart: 2 products · 3 cases · £145.00");
    EXPECT_EQ(cartLineDetail(bottles), "£12.25/btl · subtotal £36.75");
    EXPECT_EQ(cartLineDetail(cases), "£45.50/cs · 6 btl/cs · subtotal £91.00");

    // Each subtotal is whole pence and the total is their sum, as shown.
    const SupplierOrderLine third{std::nullopt, "v4", "Bitters", std::nullopt, std::nullopt, 1, 10.0 / 3, 1};
    EXPECT_EQ(cartLineSubtotal(third), 333);
    EXPECT_EQ(cartTotal({third, third, third}), 999);
    EXPECT_EQ(cartBannerText({third, third, third}), "Reorder cart: 3 products · 3 items · £9.99");
    EXPECT_EQ(cartTotal({}), 0);
}

} // namespace
