#include "utils/suppliers/find_stock.h"
#include "utils/suppliers/restock_offers.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SupplierProduct rowOf(const QString& supplier, const QString& name, double price, std::optional<int> pack = 6)
{
    SupplierProduct row;
    row.supplierId = supplier;
    row.priceListId = QStringLiteral("pl1");
    row.supplierName = name;
    row.price = price;
    row.packSize = pack;
    row.importedAt = QDateTime(QDate(2026, 1, 5), QTime(9, 0));
    return row;
}

SupplierProduct mappedRow(const QString& supplier, const QString& variant, double price, std::optional<int> pack = 6)
{
    SupplierProduct row = rowOf(supplier, "Row " + variant, price, pack);
    row.shopifyProductId = "gid://shopify/Product/" + variant;
    row.shopifyVariantId = variant;
    return row;
}

ProductRecord productOf(const QString& variantId, const QString& title, const QString& price, qint64 stock)
{
    ProductVariant variant;
    variant.id = variantId;
    variant.price = price;
    variant.inventoryLevels = {InventoryLevel{"shop", "Shop", stock, stock}, InventoryLevel{"store", "Store", 0, 0}};
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + variantId;
    product.title = title;
    product.variants = {variant};
    return makeProductRecord(std::move(product));
}

const QHash<QString, QString> kNames{{"s1", "Speyside Traders"}, {"s2", "Lowland Wines"}};

} // namespace

TEST(FindStockTest, AnOffersBottleCostIsItsBottlePriceElseTheCaseSplitByAWholePack)
{
    struct Case {
        std::optional<int> pack;
        std::optional<double> bottlePrice;
        double bottleCost;
    };
    for (const Case c : {Case{6, std::nullopt, 10}, {0, std::nullopt, 60}, {std::nullopt, std::nullopt, 60},
             {6, 11, 11}, {0, 11, 11}}) {
        SupplierProduct row = rowOf("s1", "Gin", 60, c.pack);
        row.bottlePrice = c.bottlePrice;
        EXPECT_DOUBLE_EQ(SupplierOffer::fromRow(row, kNames).bottleCost, c.bottleCost) << c.pack.value_or(-1);
    }
    EXPECT_EQ(SupplierOffer::fromRow(rowOf("s9", "Gin", 60), kNames).supplierName, "s9");
}

TEST(FindStockTest, RowsGroupByVariantOrBySupplierCodeAndSize)
{
    SupplierProduct code1 = rowOf("s1", "Glen A", 50);
    code1.supplierCode = QStringLiteral("AB1");
    code1.unitSize = QStringLiteral("70cl");
    SupplierProduct code2 = rowOf("s1", "Glen A again", 40);
    code2.supplierCode = QStringLiteral(" ab1 ");
    code2.unitSize = QStringLiteral("70CL");
    SupplierProduct otherSupplier = code1;
    otherSupplier.supplierId = QStringLiteral("s2");
    const SupplierProduct byName = rowOf("s1", " Rum X ", 30);
    const SupplierProduct sameName = rowOf("s1", "rum x", 36);
    const QList<FindStockItem> items = buildFindStockItems({mappedRow("s1", "v1", 120), code1,
                                                               mappedRow("s2", "v1", 60), code2, otherSupplier, byName,
                                                               sameName},
        {productOf("v1", "Gin", "30.00", 4), productOf("v2", "Vodka", "n/a", 0)}, kNames);

    QStringList keys;
    for (const FindStockItem& item : items)
        keys.append(item.key);
    EXPECT_EQ(keys, QStringList({"v:v1", "n:s1:ab1:70cl", "n:s2:ab1:70cl", "n:s1:rum x:", "v:v2"}));
    const FindStockItem& gin = items[0];
    ASSERT_EQ(gin.offers.size(), 2);
    EXPECT_EQ(gin.offers[0].supplierName, "Lowland Wines"); // 10 a bottle before 20
    EXPECT_EQ(gin.totalStock, 4);
    EXPECT_EQ(gin.status, FindStockStatus::inStock);
    EXPECT_EQ(gin.shopPrice, 30);
    EXPECT_EQ(items[1].offers.size(), 2);
    EXPECT_EQ(items[1].title, "Glen A");
    EXPECT_EQ(items[1].status, FindStockStatus::unstocked);
    EXPECT_TRUE(items[4].offers.isEmpty());
    EXPECT_EQ(items[4].status, FindStockStatus::oos);
    EXPECT_FALSE(items[4].shopPrice);
}

TEST(FindStockTest, AnItemIsUnstockedWithoutAShopVariantOrWhenARowIsMarkedNotStocked)
{
    SupplierProduct marked = mappedRow("s2", "v1", 60);
    marked.notStocked = true;
    const QList<FindStockItem> items = buildFindStockItems(
        {mappedRow("s1", "v1", 120), marked, mappedRow("s1", "gone", 30)}, {productOf("v1", "Gin", "30", 4)}, kNames);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].status, FindStockStatus::unstocked);
    EXPECT_EQ(items[0].totalStock, 4);
    EXPECT_EQ(items[1].status, FindStockStatus::unstocked);
    EXPECT_EQ(items[1].title, "Row gone");
    EXPECT_FALSE(items[1].product);
    EXPECT_FALSE(items[1].shopPrice);
}

TEST(FindStockTest, SortsPutItemsWithoutTheirValueLast)
{
    // Sell £120 at cost £90 and sell £60 at cost £35: net of VAT the second earns more.
    const Catalogue products{productOf("dear", "Dear", "120.00", 1), productOf("cheap", "Cheap", "60.00", 1),
        productOf("unpriced", "Unpriced", "none", 1), productOf("nocost", "No cost", "10.00", 1)};
    const QList<FindStockItem> items = buildFindStockItems(
        {mappedRow("s1", "dear", 90, 1), mappedRow("s1", "cheap", 35, 1), mappedRow("s1", "unpriced", 5, 1)}, products,
        kNames);
    struct Case {
        FindStockSort sort;
        QStringList titles;
    };
    for (const Case& c : {Case{FindStockSort::marginHighLow, {"Cheap", "Dear", "Unpriced", "No cost"}},
             {FindStockSort::cheapestCost, {"Unpriced", "Cheap", "Dear", "No cost"}},
             {FindStockSort::sellingLowHigh, {"No cost", "Cheap", "Dear", "Unpriced"}},
             {FindStockSort::nameAsc, {"Cheap", "Dear", "No cost", "Unpriced"}}}) {
        QStringList titles;
        for (const FindStockItem& item : sortFindStockItems(items, c.sort))
            titles.append(item.title);
        EXPECT_EQ(titles, c.titles) << findStockSortLabel(c.sort).toStdString();
    }
}

TEST(FindStockTest, TheNameSortIgnoresLetterCaseInAndBeyondAscii)
{
    Catalogue products;
    for (const QString& title : QStringList{"Zest", QStringLiteral("\u00C9clair"), "bRANDY", "apple", "eau", "Brandy"})
        products.append(productOf(title, title, "10.00", 1));
    QStringList titles;
    for (const FindStockItem& item : sortFindStockItems(buildFindStockItems({}, products, kNames), FindStockSort::nameAsc))
        titles.append(item.title);
    EXPECT_EQ(titles, QStringList({"apple", "bRANDY", "Brandy", "eau", "Zest", QStringLiteral("\u00C9clair")}));
}

TEST(FindStockTest, TheNameSortReadsPastLongSharedBeginningsAndKeepsEqualsInOrder)
{
    const QStringList titles{"Glenfarclas 15", "glenfarclas 105", "Glenfarclas", "Glen", "", "GLENFARCLAS 105",
        "Glenfarclas 105 Cask Strength", QStringLiteral("Glenfarcla\u015B"), "Glenfarclas 105"};
    Catalogue products;
    for (qsizetype i = 0; i < titles.size(); ++i)
        products.append(productOf(QString::number(i), titles[i], "10.00", 1));
    QStringList order;
    for (const FindStockItem& item : sortFindStockItems(buildFindStockItems({}, products, kNames), FindStockSort::nameAsc))
        order.append(item.variant->id);
    EXPECT_EQ(order, QStringList({"4", "3", "2", "1", "5", "8", "6", "0", "7"}));
}

TEST(FindStockTest, AShopPriceReadsAsItsTextReadsAsANumber)
{
    for (const QString text : {"12.99", "-3", "0.10", "1.", ".5", "007", "123456789012345678901234567890.5",
             "1e2", " 12", "+4", "12,5", "1.2.3", "-", ".", "abc", ""}) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        const QList<FindStockItem> items = buildFindStockItems({}, {productOf("v1", "Gin", text, 1)}, kNames);
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].shopPrice, ok ? std::optional<double>(number) : std::nullopt) << text.toStdString();
    }
}

TEST(FindStockTest, TheBandValueFallsBackFromTheSellingPriceToTheRrpToTheCost)
{
    FindStockItem item;
    SupplierOffer low;
    low.bottleCost = 8;
    low.rrp = 14;
    SupplierOffer high;
    high.bottleCost = 9;
    high.rrp = 16;
    item.offers = {low, high, SupplierOffer{}};
    EXPECT_EQ(item.bandValue(PriceBasis::cost), 8);
    EXPECT_EQ(item.bandValue(PriceBasis::selling), 16);
    item.shopPrice = 20;
    EXPECT_EQ(item.bandValue(PriceBasis::selling), 20);
    item.offers = {SupplierOffer{}};
    item.shopPrice.reset();
    EXPECT_EQ(item.bandValue(PriceBasis::selling), 0);
    item.offers.clear();
    EXPECT_FALSE(item.bandValue(PriceBasis::selling));
}

TEST(RestockOffersTest, OffersAreCheapestFirstThenByNameIgnoringCaseThenById)
{
    const auto offer = [](const char* id, const char* name, double cost) {
        SupplierOffer o;
        o.supplierId = id;
        o.supplierName = name;
        o.bottleCost = cost;
        return o;
    };
    const QList<SupplierOffer> sorted
        = sortOffers({offer("s3", "Bristol", 10), offer("s2", "avon", 10), offer("s1", "avon", 10), offer("s4", "Z", 9)});
    QStringList ids;
    for (const SupplierOffer& o : sorted)
        ids.append(o.supplierId);
    EXPECT_EQ(ids, QStringList({"s4", "s1", "s2", "s3"}));

    EXPECT_FALSE(cheapestOffer({}));
    const QList<SupplierOffer> offers{offer("s1", "A", 10), offer("s2", "B", 10.5), offer("s3", "C", 10)};
    const std::optional<DearerThanCheapest> dearer = dearerThanCheapest(offers, QStringLiteral("s2"));
    ASSERT_TRUE(dearer);
    EXPECT_EQ(dearer->cheapest.supplierId, "s1");
    EXPECT_DOUBLE_EQ(dearer->difference, 0.5);
    for (const std::optional<QString>& none :
        {std::optional<QString>("s1"), std::optional<QString>("s3"), std::optional<QString>("s9"),
            std::optional<QString>()})
        EXPECT_FALSE(dearerThanCheapest(offers, none)) << none.value_or("none").toStdString();
}

TEST(RestockOffersTest, OnlyVariantsWithOffersAreMapped)
{
    SupplierProduct unmapped = mappedRow("s1", "v2", 10);
    unmapped.shopifyVariantId = QString();
    const RestockOffers offers = offersFromCatalogue(
        {mappedRow("s1", "v1", 60), mappedRow("s2", "v9", 60), mappedRow("s2", "v1", 30), unmapped},
        {productOf("v1", "Gin", "30", 1), productOf("v2", "Rum", "30", 1)}, kNames);
    EXPECT_EQ(offers.keys(), QStringList({"v1"}));
    QStringList suppliers;
    for (const SupplierOffer& offer : offers.value("v1"))
        suppliers.append(offer.supplierId);
    EXPECT_EQ(suppliers, QStringList({"s2", "s1"}));
}
