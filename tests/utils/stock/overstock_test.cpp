#include "utils/stock/overstock.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

struct OverLine {
    QString id;
    qint64 stock = 0;
    std::optional<double> cost;
    QString price = "30.00";
};

ProductRecord overProduct(const QString& title, QList<OverLine> lines, std::optional<qint64> maxShop = 2,
    std::optional<qint64> maxDecember = {}, std::optional<qint64> minStock = {})
{
    ShopifyProduct product;
    product.id = "gid://shopify/Product/" + title;
    product.title = title;
    product.maxStockShop = maxShop;
    product.maxStockShopDecember = maxDecember;
    product.minStock = minStock;
    for (const OverLine& line : lines) {
        ProductVariant variant;
        variant.id = line.id;
        variant.price = line.price;
        variant.unitCost = line.cost;
        variant.inventoryLevels.append({"shop", "Shop", line.stock, line.stock});
        product.variants.append(variant);
    }
    return makeProductRecord(std::move(product));
}

// The lines with the recorded costs alone.
QList<OverstockItem> overstockOf(const Catalogue& catalogue, const SoldUnits& sold, int window = 180)
{
    const ReportCatalogue keys = reportCatalogueOf(catalogue, BarIdentity::builtIn());
    return buildOverstockItems(keys, variantSalesOf(keys, sold), variantOffersOf(keys, {}), window, 6);
}

} // namespace

TEST(Overstock, JudgesEachLineByItsCoverAndTarget)
{
    struct Row {
        const char* name;
        qint64 stock;
        qint64 sold;
        int window;
        qint64 target;
        std::optional<OverstockBand> band; // none: not listed
        std::optional<double> cover;
        qint64 above;
    };
    const Row rows[] = {
        {"no stock", 0, 5, 180, 2, std::nullopt, std::nullopt, 0},
        {"negative stock", -1, 0, 180, 2, std::nullopt, std::nullopt, 0},
        {"a year exactly is slow", 10, 5, 180, 2, OverstockBand::slow, 12.0, 8},
        {"over a year", 10, 4, 180, 2, OverstockBand::veryslow, 15.0, 8},
        {"nothing sold", 10, 0, 180, 2, OverstockBand::dead, std::nullopt, 8},
        {"six months exactly is slow", 6, 6, 180, 2, OverstockBand::slow, 6.0, 4},
        {"selling, above target", 3, 30, 90, 2, OverstockBand::aboveTarget, 0.3, 1},
        {"selling, at target", 3, 30, 90, 3, std::nullopt, 0.3, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Catalogue catalogue{overProduct("Glen", {{"v", row.stock, 10.0}}, row.target)};
        const QList<OverstockItem> items = overstockOf(catalogue, {{"v", row.sold}}, row.window);
        ASSERT_EQ(items.size(), row.band ? 1 : 0);
        if (!row.band)
            continue;
        const OverstockItem& item = items.front();
        EXPECT_EQ(item.band(), *row.band);
        EXPECT_EQ(item.target, row.target);
        EXPECT_EQ(item.unitsAboveTarget(), row.above);
        ASSERT_EQ(item.monthsOfCover().has_value(), row.cover.has_value());
        if (row.cover) {
            EXPECT_NEAR(*item.monthsOfCover(), *row.cover, 1e-9);
        }
    }
}

TEST(Overstock, TargetFollowsTheMonthAndTheMinimum)
{
    struct Row {
        const char* name;
        std::optional<qint64> maxShop;
        std::optional<qint64> maxDecember;
        std::optional<qint64> minStock;
        int month;
        qint64 target;
    };
    const Row rows[] = {
        {"December maximum in December", 3, 6, std::nullopt, 12, 6},
        {"December maximum in November", 3, 6, std::nullopt, 11, 6},
        {"normal maximum in June", 3, 6, std::nullopt, 6, 3},
        {"minimum raises it", 3, 6, 4, 6, 4},
        {"minimum below leaves it", 3, 6, 1, 12, 6},
        {"normal maximum in December without a December one", 3, std::nullopt, std::nullopt, 12, 3},
        {"default without either", std::nullopt, std::nullopt, std::nullopt, 6, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProductRecord product = overProduct("Glen", {{"v", 1}}, row.maxShop, row.maxDecember, row.minStock);
        EXPECT_EQ(overstockTarget(*product, product->variants.front(), row.month), row.target);
    }
}

TEST(Overstock, CostComesFromTheStoreThenTheCheapestPositiveOffer)
{
    ProductVariant variant;
    variant.id = "v";
    const auto offer = [](const char* supplier, double bottle) {
        SupplierOffer o;
        o.supplierId = supplier;
        o.supplierName = supplier;
        o.bottleCost = bottle;
        return o;
    };
    const std::optional<double> lowest = lowestBottleCost({offer("Dearer", 25), offer("Cheap", 20)});
    EXPECT_EQ(lowest, 20.0);
    EXPECT_EQ(lowestBottleCost({}), std::nullopt);
    EXPECT_EQ(lowestBottleCost({offer("Free", 0), offer("Paid", 8)}), std::nullopt);
    EXPECT_EQ(resolveCost(variant.unitCost, lowest), (ResolvedCost{20.0, false}));
    EXPECT_EQ(resolveCost(variant.unitCost, std::nullopt), (ResolvedCost{std::nullopt, false}));
    variant.unitCost = 0;
    EXPECT_EQ(resolveCost(variant.unitCost, lowest), (ResolvedCost{20.0, false}));
    variant.unitCost = 12.5;
    EXPECT_EQ(resolveCost(variant.unitCost, lowest), (ResolvedCost{12.5, true}));
}

TEST(Overstock, UnpricedLinesCountApartFromTheCashTiedUp)
{
    const Catalogue catalogue{overProduct("Costed", {{"a", 10, 7.5}}), overProduct("Unknown", {{"b", 4}})};
    const QList<OverstockItem> items = overstockOf(catalogue, {});
    ASSERT_EQ(items.size(), 2);
    const OverstockItem& unknown = items.back();
    EXPECT_EQ(unknown.product->title, "Unknown");
    EXPECT_FALSE(unknown.cashTiedUp());
    EXPECT_FALSE(unknown.excessCashTiedUp());
    EXPECT_FALSE(unknown.currentMarginFraction());
    EXPECT_EQ(totalCashTiedUp(items), (CashTiedUp{7500, 1}));
    EXPECT_EQ(totalExcessCashTiedUp(items), 6000); // 8 above a target of 2
    EXPECT_NEAR(*items.front().currentMarginFraction(), (25.0 - 7.5) / 25.0, 1e-12);
}

TEST(Overstock, UnitsAboveTargetIsHeldToItsRange)
{
    OverstockItem item;
    item.product = overProduct("Glen", {{"v", 1}});
    item.stock = 1;
    item.target = 5;
    EXPECT_EQ(item.unitsAboveTarget(), 0);
    item.stock = 5'000'000;
    EXPECT_EQ(item.unitsAboveTarget(), 999999);
}

TEST(Overstock, SortsWorstFirstByBandThenCashThenCover)
{
    const Catalogue catalogue{
        overProduct("slow", {{"slow", 10, 1.0}}),
        overProduct("dead cheap", {{"deadCheap", 5, 1.0}}),
        overProduct("dead no cost", {{"deadNone", 50}}),
        overProduct("Dead dear", {{"deadDear", 5, 40.0}}),
        overProduct("very slow", {{"verySlow", 10, 99.0}}),
        overProduct("above", {{"above", 3, 500.0}}),
    };
    const SoldUnits sold{{"slow", 5}, {"verySlow", 4}, {"above", 30}};
    QStringList ids;
    for (const OverstockItem& item : overstockOf(catalogue, sold))
        ids.append(item.variant().id);
    EXPECT_EQ(ids, (QStringList{"deadDear", "deadCheap", "deadNone", "verySlow", "slow", "above"}));
}

TEST(Overstock, OtherSortsOrderAsTheyPromise)
{
    const Catalogue catalogue{
        overProduct("beta", {{"b", 5, 3.0}}, 4),
        overProduct("Alpha", {{"a", 10, 1.0}}, 2),
        overProduct("gamma", {{"g", 3}}, 0),
    };
    const QList<OverstockItem> items = overstockOf(catalogue, {});
    const auto order = [&items](OverstockSort sort) {
        QStringList ids;
        for (const OverstockItem& item : sortOverstockItems(items, sort))
            ids.append(item.variant().id);
        return ids;
    };
    EXPECT_EQ(order(OverstockSort::nameAsc), (QStringList{"a", "b", "g"}));
    EXPECT_EQ(order(OverstockSort::cashTiedUp), (QStringList{"b", "a", "g"})); // 15.00, 10.00, none last
    EXPECT_EQ(order(OverstockSort::unitsAboveTarget), (QStringList{"a", "g", "b"}));
}
