#include "utils/purchasing/new_order_lines.h"

#include "utils/online_store/max_stock_defaults.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SupplierProduct newOrderRow(double price, std::optional<double> bottle, std::optional<qint64> pack)
{
    SupplierProduct row;
    row.id = QStringLiteral("row-1");
    row.supplierId = QStringLiteral("s1");
    row.supplierName = QStringLiteral("Glen Example 12yo");
    row.supplierCode = QStringLiteral("GE12");
    row.price = price;
    row.bottlePrice = bottle;
    row.packSize = pack;
    row.shopifyProductId = QStringLiteral("gid://shopify/Product/1");
    row.shopifyVariantId = QStringLiteral("gid://shopify/ProductVariant/1");
    return row;
}

ProductRecord newOrderProduct(const QString& id, const QString& title, QList<qint64> levels, std::optional<qint64> minStock)
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + id;
    product.title = title;
    product.minStock = minStock;
    ProductVariant variant;
    variant.id = "gid://shopify/ProductVariant/" + id;
    for (qsizetype i = 0; i < levels.size(); ++i)
        variant.inventoryLevels.append({QString::number(i), QStringLiteral("Location %1").arg(i), levels[i], levels[i]});
    product.variants.append(variant);
    return makeProductRecord(std::move(product));
}

} // namespace

TEST(CatalogueOrderLine, PricesAndPacksByTheBottleAndByTheCase)
{
    struct Case {
        const char* what;
        double price;
        std::optional<double> bottle;
        std::optional<qint64> pack;
        bool byBottle;
        double unitPrice;
        int packSize;
    };
    const Case cases[] = {
        {"case priced from the bottle", 0, 12.50, 6, false, 75.00, 6},
        {"the same by the bottle", 0, 12.50, 6, true, 12.50, 1},
        {"bottle from the case over the pack", 60, std::nullopt, 6, true, 10.00, 1},
        {"bottle without a pack is the case price", 60, std::nullopt, std::nullopt, true, 60.00, 1},
        {"a case keeps its own price", 54, 9.50, 6, false, 54.00, 6},
        {"a case without a pack counts 6", 54, std::nullopt, std::nullopt, false, 54.00, 6},
        {"a pack below 1 counts 6, priced from the bottle", 0, 10.00, 0, false, 60.00, 6},
        {"unpriced stays unpriced", 0, std::nullopt, std::nullopt, false, 0.00, 6},
    };
    for (const Case& c : cases) {
        const SupplierOrderLine line = catalogueOrderLine(newOrderRow(c.price, c.bottle, c.pack), c.byBottle, 3);
        EXPECT_DOUBLE_EQ(line.unitPrice, c.unitPrice) << c.what;
        EXPECT_EQ(line.packSize, c.packSize) << c.what;
        EXPECT_EQ(line.casesOrdered, 3) << c.what;
    }
    const SupplierOrderLine line = catalogueOrderLine(newOrderRow(54, std::nullopt, 6), false, 2);
    EXPECT_EQ(line.supplierProductId, "row-1");
    EXPECT_EQ(line.shopifyVariantId, "gid://shopify/ProductVariant/1");
    EXPECT_EQ(line.productName, "Glen Example 12yo");
    EXPECT_EQ(line.supplierCode, "GE12");
    EXPECT_FALSE(line.variantTitle);
    SupplierProduct unlinked = newOrderRow(54, std::nullopt, 6);
    unlinked.shopifyVariantId.reset();
    EXPECT_TRUE(catalogueOrderLine(unlinked, false, 1).isOffCatalogue());
}

TEST(CatalogueOrderLine, PriceLabelsAndPickerDetail)
{
    EXPECT_EQ(catalogPriceLabel(newOrderRow(54, 9.5, 6)), "case £54.00");
    EXPECT_EQ(catalogPriceLabel(newOrderRow(0, 12.5, 6)), "btl £12.50");
    EXPECT_EQ(catalogPriceLabel(newOrderRow(0, 0.0, 6)), "unpriced");
    EXPECT_EQ(catalogPriceLabel(newOrderRow(-1, std::nullopt, 6)), "unpriced");

    EXPECT_EQ(cataloguePickerDetail(newOrderRow(54, std::nullopt, 6)), "GE12 · case £54.00 · 6/case");
    SupplierProduct bare = newOrderRow(0, std::nullopt, std::nullopt);
    bare.supplierCode.reset();
    bare.shopifyProductId.reset();
    EXPECT_EQ(cataloguePickerDetail(bare), "unpriced · not linked");
}

TEST(CatalogueOrderLine, PickerSearchesNameAndCodeInAnyCase)
{
    SupplierProduct gin = newOrderRow(54, std::nullopt, 6);
    gin.supplierName = QStringLiteral("Hedgerow Gin");
    gin.supplierCode = QStringLiteral("HG-70");
    SupplierProduct rum = newOrderRow(60, std::nullopt, 6);
    rum.supplierName = QStringLiteral("Dark Rum");
    rum.supplierCode.reset();
    const QList<SupplierProduct> rows{gin, rum};
    const auto names = [](const QList<SupplierProduct>& found) {
        QStringList out;
        for (const SupplierProduct& row : found)
            out.append(row.supplierName);
        return out;
    };
    EXPECT_EQ(names(catalogueRowsMatching(rows, "  ")), (QStringList{"Hedgerow Gin", "Dark Rum"}));
    EXPECT_EQ(names(catalogueRowsMatching(rows, " RUM ")), QStringList{"Dark Rum"});
    EXPECT_EQ(names(catalogueRowsMatching(rows, "hg-7")), QStringList{"Hedgerow Gin"});
    EXPECT_TRUE(catalogueRowsMatching(rows, "vodka").isEmpty());
}

TEST(CatalogueOrderLine, StockAgainstTheThresholdOfTheProductTheRuleOrTheShopMaximum)
{
    const ProductRecord gin = newOrderProduct("1", "Hedgerow Gin 70cl", {3, 4}, 10);
    const ProductRecord rum = newOrderProduct("2", "Dark Rum 70cl", {1}, std::nullopt);
    const ProductRecord vodka = newOrderProduct("3", "Vodka 70cl", {0}, std::nullopt);
    const VariantStockIndex index = variantStockIndex({gin, rum, vodka});
    ReorderThreshold rule;
    rule.variantId = "gid://shopify/ProductVariant/2";
    rule.threshold = 8;

    const LineStock ginStock = lineStockFor("gid://shopify/ProductVariant/1", index, {rule});
    EXPECT_EQ(ginStock, (LineStock{7, 10}));
    const StockStatus ginStatus = stockStatus(ginStock.stock, ginStock.threshold);
    EXPECT_EQ(ginStatus.color, QColor(0xFF, 0x98, 0x00));
    EXPECT_EQ(orderLineStockText(ginStock, ginStatus), "Stock: 7  ·  Threshold: 10  (3 below)");

    EXPECT_EQ(lineStockFor("gid://shopify/ProductVariant/2", index, {rule}), (LineStock{1, 8}));
    const LineStock vodkaStock = lineStockFor("gid://shopify/ProductVariant/3", index, {rule});
    EXPECT_EQ(vodkaStock.threshold, defaultMaxStock(*vodka, vodka->variants[0]));
    EXPECT_EQ(orderLineStockText(vodkaStock, stockStatus(vodkaStock.stock, vodkaStock.threshold)),
        "Stock: Out of stock  ·  Threshold: 2  (2 below)");

    for (const QString& none : {QString(), QStringLiteral("gid://shopify/ProductVariant/gone")}) {
        const LineStock missing = lineStockFor(none, index, {rule});
        EXPECT_EQ(missing, LineStock{});
        const StockStatus grey = stockStatus(missing.stock, missing.threshold);
        EXPECT_EQ(orderLineStockText(missing, grey), "No stock data");
        EXPECT_EQ(grey.color, QColor(0x9E, 0x9E, 0x9E));
    }
}

TEST(CatalogueOrderLine, SummariesAndTotalsInWholePence)
{
    SupplierOrderLine typed{std::nullopt, QString(), "Mystery Malt", std::nullopt, "MM1", 3, 12.25, 1};
    EXPECT_EQ(orderLineSummary(typed), "×3 @ £12.25 · MM1 · off-catalogue");
    SupplierOrderLine picked{"row", "gid://v", "Gin", std::nullopt, std::nullopt, 2, 54, 6};
    EXPECT_EQ(orderLineSummary(picked), "×2 @ £54.00");
    EXPECT_EQ(orderLinePence(typed), 3675);
    EXPECT_EQ(orderTotalPence({typed, picked}), 3675 + 10800);
    EXPECT_EQ(orderTotalPence({}), 0);
}

TEST(CatalogueOrderLine, TypedQuantitiesAndPrices)
{
    const std::pair<const char*, std::optional<int>> quantities[] = {
        {"3", 3}, {" 12 ", 12}, {"0", 0}, {"-2", -2}, {"two", std::nullopt}, {"1.5", std::nullopt}, {"", std::nullopt}};
    for (const auto& [text, expected] : quantities)
        EXPECT_EQ(typedQuantity(text), expected) << text;
    const std::pair<const char*, double> prices[] = {{"12.50", 12.5}, {" 3 ", 3}, {"abc", 0}, {"", 0}, {"inf", 0}};
    for (const auto& [text, expected] : prices)
        EXPECT_DOUBLE_EQ(typedPrice(text), expected) << text;
}
