#include "utils/stock/report_catalogue.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductRecord keyedProduct(const QString& title, const QList<std::pair<QString, QString>>& variants, QStringList tags = {})
{
    ShopifyProduct product;
    product.id = "p-" + title;
    product.title = title;
    product.tags = std::move(tags);
    int n = 0;
    for (const auto& [variantTitle, price] : variants) {
        ProductVariant variant;
        variant.id = QStringLiteral("v-%1-%2").arg(title).arg(n);
        variant.title = variantTitle;
        variant.price = price;
        variant.inventoryLevels.append({"shop", "Shop", n + 1, n + 1});
        variant.inventoryLevels.append({"bar", "Bar", -1, -1});
        product.variants.append(variant);
        ++n;
    }
    return makeProductRecord(std::move(product));
}

} // namespace

TEST(ReportCatalogue, RanksTitlesCaselessWithTiesSharedAndReadsEachVariantOnce)
{
    const QString plain = ProductVariant::kDefaultTitle;
    const ReportCatalogue keyed = reportCatalogueOf(
        {keyedProduct("glen", {{plain, "24.99"}}), keyedProduct("Äpfel", {{"70cl", "abc"}, {"5cl", "3.5"}}),
            keyedProduct("GLEN", {{"Cask", "1e400"}}), keyedProduct("Rum", {{plain, "12"}}, {"bar"})},
        BarIdentity::builtIn());
    EXPECT_EQ(keyed.firstVariant, (std::vector<qsizetype>{0, 1, 3, 4, 5}));
    // "glen" and "GLEN" share a place; "Äpfel" folds to "äpfel", after the plain letters.
    EXPECT_EQ(keyed.productTitleRank, (std::vector<int>{0, 2, 0, 1}));
    // Shown titles: "glen", "Äpfel — 70cl", "Äpfel — 5cl", "GLEN — Cask", "Rum".
    EXPECT_EQ(keyed.variantTitleRank, (std::vector<int>{0, 4, 3, 1, 2}));
    EXPECT_EQ(keyed.stock, (std::vector<qint64>{0, 0, 1, 0, 0}));
    EXPECT_EQ(keyed.price,
        (std::vector<std::optional<double>>{24.99, std::nullopt, 3.5, std::nullopt, 12.0}));
    EXPECT_EQ(keyed.bar, (std::vector<bool>{false, false, false, true}));
}
