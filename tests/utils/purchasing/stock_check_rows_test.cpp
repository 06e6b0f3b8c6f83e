#include "utils/purchasing/stock_check_rows.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord checkedProduct(const QString& id, const QString& title, const QString& variantTitle, QList<qint64> levels,
    std::optional<QString> sku)
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + id;
    product.title = title;
    ProductVariant variant;
    variant.id = "gid://shopify/ProductVariant/" + id;
    variant.title = variantTitle;
    variant.sku = std::move(sku);
    for (qsizetype i = 0; i < levels.size(); ++i)
        variant.inventoryLevels.append({QString::number(i), QStringLiteral("Location %1").arg(i), levels[i], levels[i]});
    product.variants.append(variant);
    return makeProductRecord(std::move(product));
}

SupplierProduct checkedRow(const QString& supplier, const QString& name, const std::optional<QString>& code,
    const std::optional<QString>& variant)
{
    SupplierProduct row = SupplierProduct::create({supplier, "pl1", name, code, 54, 6, std::nullopt});
    row.shopifyProductId = "gid://shopify/Product/" + variant.value_or("x");
    if (variant)
        row.shopifyVariantId = "gid://shopify/ProductVariant/" + *variant;
    return row;
}

} // namespace

TEST(StockCheckRows, OneRowPerVariantWithItsStockOverEveryLocation)
{
    const Catalogue shop{checkedProduct("1", "Hedgerow Gin", ProductVariant::kDefaultTitle, {2, 3}, QStringLiteral("HG70")),
        checkedProduct("2", "Dark Rum", "70cl", {4}, std::nullopt)};
    SupplierProduct archivedElsewhere = checkedRow("s2", "Other Gin", QStringLiteral("OG"), QStringLiteral("1"));
    SupplierProduct unmapped = checkedRow("s1", "Aaa Unmapped", QStringLiteral("U1"), std::nullopt);
    unmapped.shopifyProductId.reset();
    const QList<SupplierProduct> rows{checkedRow("s1", "gin lower", QStringLiteral("G1"), QStringLiteral("1")),
        checkedRow("s1", "Rum", QStringLiteral("R1"), QStringLiteral("2")),
        checkedRow("s1", "Gin Again", QStringLiteral("G2"), QStringLiteral("1")),
        checkedRow("s1", "Gone Malt", QStringLiteral("GM1"), QStringLiteral("9")),
        checkedRow("s1", "Gone Malt 2", QStringLiteral("GM2"), QStringLiteral("9")),
        checkedRow("s1", "No Variant", QStringLiteral("NV"), std::nullopt),
        checkedRow("s1", "No Variant Either", std::nullopt, std::nullopt), archivedElsewhere, unmapped};

    const QList<StockCheckRow> made = stockCheckRows("s1", rows, shop);
    QStringList titles;
    for (const StockCheckRow& row : made)
        titles.append(row.title);
    // Upper case before lower case; the rum under its product and variant; two rows of one
    // variant make one row at the first.
    EXPECT_EQ(titles, (QStringList{"Hedgerow Gin", "Gone Malt", "No Variant", "No Variant Either", "Dark Rum — 70cl"}));
    EXPECT_EQ(made[0].sku, "HG70");
    EXPECT_EQ(made[0].expected, 5);
    EXPECT_EQ(made[1].sku, "GM1, GM2") << "a variant the shop lacks: the catalogue's name and codes";
    EXPECT_EQ(made[1].expected, 0);
    EXPECT_NE(made[2].key, made[3].key) << "rows without a variant are counted apart";
    EXPECT_EQ(made[3].sku, "");
    EXPECT_EQ(made[4].sku, "R1") << "a variant without a SKU shows the code";
    EXPECT_EQ(made[4].expected, 4);
    EXPECT_TRUE(stockCheckRows("s3", rows, shop).isEmpty());
}

TEST(StockCheckRows, CountsDifferencesAndTexts)
{
    const std::pair<const char*, std::optional<qint64>> counts[] = {
        {"7", 7}, {" 0 ", 0}, {"", std::nullopt}, {"-1", std::nullopt}, {"1.5", std::nullopt}, {"seven", std::nullopt}};
    for (const auto& [text, expected] : counts)
        EXPECT_EQ(stockCount(text), expected) << text;

    struct Diff {
        qint64 counted;
        qint64 expected;
        const char* text;
        QColor colour;
    };
    const Diff diffs[] = {{5, 5, "+0", QColor(0x2E, 0x7D, 0x32)}, {0, 5, "-5", QColor(0xC6, 0x28, 0x28)},
        {7, 5, "+2", QColor(0x15, 0x65, 0xC0)}};
    for (const Diff& d : diffs) {
        EXPECT_EQ(stockDiffText(d.counted - d.expected), d.text);
        EXPECT_EQ(stockDiffColour(d.counted - d.expected), d.colour) << d.text;
    }
    EXPECT_EQ(discrepanciesText(1), "1 discrepancy");
    EXPECT_EQ(discrepanciesText(2), "2 discrepancies");
    EXPECT_EQ(stockCountedText(1, 3), "1 / 3 counted");

    const QList<StockCheckRow> rows{{"a", "Gin", "G1", 5}, {"b", "Rum", "", 2}};
    EXPECT_EQ(stockCheckItems(rows, {{"b", 0}}),
        (QList<StockCheckItem>{{"Gin", "G1", 5, std::nullopt}, {"Rum", "", 2, 0}}));
}
