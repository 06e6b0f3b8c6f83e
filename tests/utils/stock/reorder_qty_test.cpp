#include "utils/stock/reorder_qty.h"
#include "utils/stock/supplier_restock_suggestions.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

ProductVariant variantOf(const QString& id, std::optional<QString> sku, QList<qint64> levels)
{
    ProductVariant variant;
    variant.id = id;
    variant.sku = std::move(sku);
    for (qsizetype i = 0; i < levels.size(); ++i)
        variant.inventoryLevels.append(InventoryLevel{QString::number(i), QString(), levels[i], levels[i]});
    return variant;
}

ProductRecord productOf(const QString& title, QList<ProductVariant> variants, std::optional<qint64> minStock = {})
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + title;
    product.title = title;
    product.minStock = minStock;
    product.variants = std::move(variants);
    return makeProductRecord(std::move(product));
}

} // namespace

TEST(ReorderQtyTest, TheBasisFollowsTheSuppliersCasePolicy)
{
    Supplier supplier;
    EXPECT_FALSE(ordersByBottle(&supplier));
    EXPECT_FALSE(ordersByBottle(nullptr));
    for (const auto& [policy, byBottle] : {std::pair{CasePolicy::splitCase, true}, {CasePolicy::both, true},
             {CasePolicy::fullCasesOnly, false}}) {
        supplier.casePolicy = policy;
        EXPECT_EQ(ordersByBottle(&supplier), byBottle);
    }
    SupplierOffer offer;
    offer.supplierName = QStringLiteral("Speyside Traders");
    offer.casePrice = 60;
    offer.bottleCost = 10;
    offer.packSize = 0;
    EXPECT_EQ(quantityPackSize(offer), 1);
    EXPECT_EQ(quantityPackSize(std::nullopt), 1);
    EXPECT_EQ(pricedFrom(offer, QStringLiteral("s1"), true, true).unitPrice, 10);
    EXPECT_EQ(pricedFrom(offer, QStringLiteral("s1"), false, true).unitPrice, 60);
    const RestockMoveTarget none = pricedFrom(std::nullopt, QStringLiteral("s1"), false, false);
    EXPECT_EQ(none.supplierId, "s1");
    EXPECT_FALSE(none.supplierName || none.unitPrice || none.packSize);
}

TEST(ReorderQtyTest, TheLevelIsTheRuleThenTheMinimumThenTheFillLevel)
{
    ShopifyProduct product;
    product.title = QStringLiteral("Glen Test 12 70cl");
    product.maxStockShop = 4;
    product.maxStockShopDecember = 10;
    const ProductVariant variant;
    EXPECT_EQ(effectiveMaxFor(product, variant, isChristmasSeason(QDate(2025, 11, 3))), 10);
    EXPECT_EQ(effectiveMaxFor(product, variant, isChristmasSeason(QDate(2025, 10, 31))), 4);
    EXPECT_EQ(reorderThresholdFor(product, variant, nullptr, false), 4);
    product.minStock = 2;
    EXPECT_EQ(reorderThresholdFor(product, variant, nullptr, false), 2);
    ReorderThreshold rule;
    rule.threshold = 7;
    EXPECT_EQ(reorderThresholdFor(product, variant, &rule, false), 7);
}

TEST(SupplierRestockSuggestionsTest, ReasonsComeFromSalesStockAndLevels)
{
    struct Case {
        const char* name;
        qint64 sold;
        QList<qint64> levels;
        std::optional<qint64> threshold;
        std::optional<RestockReason> reason;
        qint64 needed;
    };
    for (const Case& c : {Case{"sold out at level 0", 2, {0, 0}, 0, RestockReason::soldOut, 0},
             {"sold below level", 2, {1}, 3, RestockReason::soldRecently, 2},
             {"at an explicit level", 0, {2}, 2, RestockReason::belowMinStock, 0},
             {"empty with only the fill level", 0, {0}, std::nullopt, std::nullopt, 0},
             {"above the level", 5, {9}, 3, std::nullopt, 0}}) {
        const ProductRecord product = productOf("Rum", {variantOf("v1", "RUM-1", c.levels)});
        QHash<QString, qint64> thresholds;
        if (c.threshold)
            thresholds.insert("v1", *c.threshold);
        const QList<RestockSuggestion> out
            = buildRestockSuggestions(false, {product}, {{"RUM-1", c.sold}}, {}, thresholds);
        ASSERT_EQ(out.size(), c.reason ? 1 : 0) << c.name;
        if (c.reason) {
            EXPECT_EQ(out[0].reason, *c.reason) << c.name;
            EXPECT_EQ(out[0].bottlesNeeded(), c.needed) << c.name;
        }
    }
}

TEST(SupplierRestockSuggestionsTest, SalesByVariantCountWhenTheSkuSoldNoneAndEachVariantIsSuggestedOnce)
{
    const ProductVariant variant = variantOf("v1", "GIN-1", {0});
    const ProductRecord product = productOf("Gin", {variant});
    const QList<RestockSuggestion> out
        = buildRestockSuggestions(false, {product, product}, {{"GIN-1", 0}}, {{"v1", 3}}, {});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out[0].soldQty, 3);
    EXPECT_EQ(out[0].reason, RestockReason::soldOut);
}

TEST(SupplierRestockSuggestionsTest, SuggestionsGoByReasonThenNeedThenTitle)
{
    const ProductRecord soldOut = productOf("Zed", {variantOf("a", std::nullopt, {0})});
    const ProductRecord needsThree = productOf("Banana", {variantOf("b", std::nullopt, {1})});
    const ProductRecord needsNine = productOf("Cherry", {variantOf("c", std::nullopt, {1})});
    const ProductRecord alsoThree = productOf("apple", {variantOf("d", std::nullopt, {1})});
    const QList<RestockSuggestion> out = buildRestockSuggestions(false, {needsThree, needsNine, alsoThree, soldOut},
        {}, {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}, {{"b", 4}, {"c", 10}, {"d", 4}});
    QStringList order;
    for (const RestockSuggestion& s : out)
        order.append(s.product->title);
    EXPECT_EQ(order, QStringList({"Zed", "Cherry", "apple", "Banana"}));
}
