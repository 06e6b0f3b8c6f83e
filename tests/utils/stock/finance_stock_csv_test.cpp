#include "utils/stock/finance_stock_csv.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord csvProduct(const QString& title, const QString& variantTitle, std::optional<QString> sku, qint64 stock,
    std::optional<double> cost, QString price = "30.00")
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/1";
    product.title = title;
    product.maxStockShop = 2;
    ProductVariant variant;
    variant.id = "v-" + title;
    variant.title = variantTitle;
    variant.sku = std::move(sku);
    variant.price = std::move(price);
    variant.unitCost = cost;
    variant.inventoryLevels.append({"shop", "Shop", stock, stock});
    product.variants.append(variant);
    return makeProductRecord(std::move(product));
}

QList<QStringList> parsedBack(const QList<CsvRow>& rows) { return csvToRows(rowsToCsv(rows)); }

} // namespace

TEST(FinanceStockCsv, OverstockLinesParseBackWithEmptyCellsForUnknowns)
{
    const Catalogue catalogue{csvProduct("=Glen, \"Old\"", "70cl", QString("GL-1"), 10, 12.5),
        csvProduct("Unpriced", ProductVariant::kDefaultTitle, std::nullopt, 4, std::nullopt)};
    const ReportCatalogue keys = reportCatalogueOf(catalogue, BarIdentity::builtIn());
    const QList<OverstockItem> lines =
        buildOverstockItems(keys, variantSalesOf(keys, {{"v-=Glen, \"Old\"", 5}}), variantOffersOf(keys, {}), 180, 6);
    const QList<QStringList> rows = parsedBack(overstockCsvRows(lines));
    ASSERT_EQ(rows.size(), 3);
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 13);
    EXPECT_EQ(rows[0].front(), "Product");
    EXPECT_EQ(rows[0].back(), "Margin %");
    // The dead line first, then the slow one.
    EXPECT_EQ(rows[1], (QStringList{"Unpriced", "", "", "Dead", "4", "2", "0", "", "", "no", "", "30.00", ""}));
    EXPECT_EQ(rows[2], (QStringList{"'=Glen, \"Old\"", "70cl", "GL-1", "Slow", "10", "2", "5", "12.0", "12.50", "yes",
                           "125.00", "30.00", "50.0"}));
}

TEST(FinanceStockCsv, MissingCostItemsParseBackWithEmptyCellsForUnknowns)
{
    const Catalogue catalogue{csvProduct("Glen", ProductVariant::kDefaultTitle, std::nullopt, 0, std::nullopt, "none"),
        csvProduct("Rum", "50cl", QString("+R"), 2, 0.0, "14.40")};
    SupplierOffer kestrel;
    kestrel.supplierId = "k";
    kestrel.supplierName = "Kestrel";
    kestrel.bottleCost = 8.125;
    const ReportCatalogue keys = reportCatalogueOf(catalogue, BarIdentity::builtIn());
    const QList<MissingCostItem> items =
        buildMissingCostReport({}, keys, variantSalesOf(keys, {{"v-Rum", 3}}), variantOffersOf(keys, {{"v-Rum", {kestrel}}}));
    const QList<QStringList> rows = parsedBack(missingCostCsvRows(items, "The Snug"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].size(), 13);
    EXPECT_EQ(rows[0].back(), "The Snug");
    EXPECT_EQ(rows[1], (QStringList{"Glen", "", "", "", "", "Dormant", "0", "", "", "", "", "", ""}));
    EXPECT_EQ(rows[2], (QStringList{"Rum", "50cl", "'+R", "", "", "In stock", "2", "3", "14.40", "8.13", "Kestrel", "10.00", ""}));
}

TEST(FinanceStockCsv, TypedCostsAreDigitsAndOnePointAboveZero)
{
    struct Row {
        const char* text;
        std::optional<double> cost;
    };
    const Row rows[] = {{"8.125", 8.125}, {" 12 ", 12.0}, {".5", 0.5}, {"3.", 3.0}, {"0", std::nullopt},
        {"-3", std::nullopt}, {"abc", std::nullopt}, {"1e3", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
        {"1.2.3", std::nullopt}, {".", std::nullopt}, {"", std::nullopt}, {"0.00", std::nullopt}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseTypedCost(row.text), row.cost);
    }
}

TEST(FinanceStockCsv, SuggestionMessagesCountAndNameTheFailures)
{
    EXPECT_EQ(suggestionsQuestionTitle(1), "Use supplier prices for 1 item?");
    EXPECT_EQ(suggestionsQuestionTitle(5), "Use supplier prices for 5 items?");
    EXPECT_TRUE(suggestionsQuestionText(5).endsWith("there are 5 with a price to use."));
    EXPECT_EQ(suggestionsOutcomeMessage(1, {}), "Set 1 cost price");
    EXPECT_EQ(suggestionsOutcomeMessage(1, {"A", "B", "C", "D"}), "Set 1 cost price — 4 failed: A, B, C…");
    EXPECT_EQ(suggestionsOutcomeMessage(2, {"A", "B", "C"}), "Set 2 cost prices — 3 failed: A, B, C");
}
