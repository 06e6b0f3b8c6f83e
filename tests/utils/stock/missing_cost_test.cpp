#include "utils/stock/missing_cost.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct CostLine {
    QString id;
    std::optional<double> cost;
    qint64 stock = 0;
    QString price = "10.00";
    std::optional<QString> sku = {};
};

ProductRecord costProduct(const QString& title, QList<CostLine> lines, QStringList tags = {})
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + title;
    product.title = title;
    product.tags = std::move(tags);
    for (const CostLine& line : lines) {
        ProductVariant variant;
        variant.id = line.id;
        variant.title = line.id == "v2" ? QString("70cl") : ProductVariant::kDefaultTitle;
        variant.price = line.price;
        variant.unitCost = line.cost;
        variant.sku = line.sku;
        variant.inventoryItemId = "item-" + line.id;
        variant.inventoryLevels.append({"shop", "Shop", line.stock, line.stock});
        product.variants.append(variant);
    }
    return makeProductRecord(std::move(product));
}

SupplierOffer costOffer(const char* name, double bottle)
{
    SupplierOffer offer;
    offer.supplierId = name;
    offer.supplierName = name;
    offer.bottleCost = bottle;
    return offer;
}

QList<MissingCostItem> report(const Catalogue& catalogue, const SoldUnits& sold = {}, const RestockOffers& offers = {})
{
    const ReportCatalogue keys = reportCatalogueOf(catalogue, BarIdentity::builtIn());
    return buildMissingCostReport({}, keys, variantSalesOf(keys, sold), variantOffersOf(keys, offers));
}

QStringList missingIdsOf(const QList<MissingCostItem>& items)
{
    QStringList ids;
    for (const MissingCostItem& item : items)
        ids.append(item.variantId());
    return ids;
}

} // namespace

TEST(MissingCost, ListsEveryCostNotAboveZeroWithItsReason)
{
    struct Row {
        const char* name;
        std::optional<double> cost;
        qint64 stock;
        std::optional<qint64> sold;
        std::optional<MissingCostReason> reason; // none: not listed
    };
    const Row rows[] = {
        {"no cost, in stock", std::nullopt, 1, 9, MissingCostReason::inStock},
        {"cost 0", 0.0, 1, std::nullopt, MissingCostReason::inStock},
        {"negative cost", -2.0, 0, 3, MissingCostReason::soldRecently},
        {"no stock, sold", std::nullopt, 0, 3, MissingCostReason::soldRecently},
        {"negative stock, no figure", std::nullopt, -2, std::nullopt, MissingCostReason::dormant},
        {"no stock, sold 0", std::nullopt, 0, 0, MissingCostReason::dormant},
        {"a small positive cost", 0.01, 5, 3, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SoldUnits sold;
        if (row.sold)
            sold.insert("v", *row.sold);
        const QList<MissingCostItem> items = report({costProduct("Glen", {{"v", row.cost, row.stock}})}, sold);
        ASSERT_EQ(items.size(), row.reason ? 1 : 0);
        if (row.reason) {
            EXPECT_EQ(items.front().reason, *row.reason);
            EXPECT_EQ(items.front().unitsSold, row.sold);
            EXPECT_EQ(items.front().stock, row.stock);
        }
    }
}

TEST(MissingCost, FillsEachItemFromTheCatalogueAndTheSuggestions)
{
    const Catalogue catalogue{costProduct("Glen", {{"v1", {}, 2, "abc"}, {"v2", {}, 1, "14.40"}}),
        costProduct("Brindle's Bar Rum", {{"b", {}, 1, "5.20"}})};
    const RestockOffers offers{{"v2", {costOffer("Dearer", 9), costOffer("Cheap", 8.125)}},
        {"b", {costOffer("Free", 0), costOffer("Paid", 8)}}, {"elsewhere", {costOffer("Other", 3)}}};
    const QList<MissingCostItem> items = report(catalogue, {}, offers);
    ASSERT_EQ(missingIdsOf(items), (QStringList{"v1", "v2", "b"}));
    EXPECT_EQ(items[0].displayTitle(), "Glen");
    EXPECT_FALSE(items[0].sellPrice);
    EXPECT_FALSE(items[0].estimatedCost());
    EXPECT_EQ(items[1].displayTitle(), "Glen — 70cl");
    EXPECT_EQ(items[1].inventoryItemId(), "item-v2");
    EXPECT_EQ(items[1].supplierCost, 8.125);
    EXPECT_EQ(items[1].supplierName, "Cheap");
    EXPECT_NEAR(*items[1].estimatedCost(), 10.0, 1e-9);
    // The cheapest offer is at 0, so the dearer one is not suggested.
    EXPECT_TRUE(items[2].bar);
    EXPECT_FALSE(items[2].supplierCost);
    EXPECT_NEAR(*items[2].estimatedCost(), 2.0, 1e-9);
}

TEST(MissingCost, TotalsCountReasonsFixablesAndTheShelfValue)
{
    const Catalogue catalogue{costProduct("A", {{"a", {}, 3, "10.00"}}), costProduct("B", {{"b", {}, 5, "none"}}),
        costProduct("C", {{"c", {}, 0, "99.00"}})};
    const MissingCostTotals totals = missingCostTotals(report(catalogue, {{"c", 1}}, {{"b", {costOffer("S", 4.0)}}}));
    EXPECT_EQ(totals, (MissingCostTotals{3, 2, 1, 0, 1, 3000}));
}

TEST(MissingCost, FiltersByReasonFixableBarAndSearch)
{
    const Catalogue catalogue{
        costProduct("Glen Stock", {{"stock", {}, 2, "10.00", QString("GS-01")}}),
        costProduct("Sold Gin", {{"sold", {}, 0}}),
        costProduct("Old Rum", {{"dormant", {}, 0, "10.00", QString("xy-Match-9")}}),
        costProduct("Pub Whisky", {{"bar", {}, 1}}, {"Bar"}),
    };
    const QList<MissingCostItem> items = report(catalogue, {{"sold", 4}}, {{"sold", {costOffer("S", 6.0)}}});
    struct Row {
        const char* name;
        MissingCostFilter filter;
        QStringList ids;
    };
    MissingCostFilter all;
    all.reasons = {};
    MissingCostFilter fixable;
    fixable.onlyFixable = true;
    MissingCostFilter noBar;
    noBar.showBar = false;
    MissingCostFilter bySku = all;
    bySku.search = "  mATCH ";
    MissingCostFilter byTitle;
    byTitle.search = "gin";
    const Row rows[] = {
        {"default hides dormant", {}, {"stock", "bar", "sold"}},
        {"an empty reason set shows all", all, {"stock", "bar", "dormant", "sold"}},
        {"only fixable", fixable, {"sold"}},
        {"bar hidden", noBar, {"stock", "sold"}},
        {"SKU in another case", bySku, {"dormant"}},
        {"title", byTitle, {"sold"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(missingIdsOf(filterMissingCost(items, row.filter)), row.ids);
    }
}

TEST(MissingCost, SortsMissingValuesLastAndTiesByVariantId)
{
    const Catalogue catalogue{
        costProduct("beta", {{"d", {}, 1, "5.00"}}),
        costProduct("Alpha", {{"c", {}, 1, "none"}}),
        costProduct("alpha", {{"b", {}, 3, "7.00"}}),
        costProduct("Zed", {{"a", {}, 1, "7.00"}}),
    };
    const QList<MissingCostItem> items = report(catalogue, {{"d", 0}, {"b", 2}, {"a", 2}});
    const auto order = [&items](MissingCostSort sort) {
        QList<MissingCostItem> sorted = items;
        sortMissingCost(sorted, sort);
        return missingIdsOf(sorted);
    };
    EXPECT_EQ(order(MissingCostSort::stockDesc), (QStringList{"b", "a", "c", "d"}));
    EXPECT_EQ(order(MissingCostSort::soldDesc), (QStringList{"a", "b", "d", "c"}));
    EXPECT_EQ(order(MissingCostSort::priceDesc), (QStringList{"a", "b", "d", "c"}));
    EXPECT_EQ(order(MissingCostSort::titleAsc), (QStringList{"b", "c", "d", "a"}));
}
