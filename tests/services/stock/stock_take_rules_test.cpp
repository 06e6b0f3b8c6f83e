/*
 * Checks which variants a stock take starts with and how its counted items are summed into
 * quantities and money. The item tests build a small catalogue and compare the chosen variant ids;
 * the summary tests build items directly and compare the totals. Helpers at the top fill in just
 * the fields these rules are tested on. Money is compared for exact equality, without a tolerance,
 * so the expected figures rest on exact sums that are rounded at the end.
 */
#include "services/stock/stock_take_item_rules.h"
#include "services/stock/stock_take_summary_rules.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QString kShop = QStringLiteral("gid://shopify/Location/1");
const QString kBar = QStringLiteral("gid://shopify/Location/2");
// Passed in as the time the items are made, so that updatedAt can be compared with a known value.
const QDateTime kMade(QDate(2025, 3, 3), QTime(9, 0));

// The inventory item id is derived from the variant id, \"v1\" giving \"v1-item\", so a test can
// tell the two apart. The price is text, which lets a test pass one that is not a number.
ProductVariant variant(const QString& id, QList<InventoryLevel> levels, const QString& price = QStringLiteral("12.50"),
    std::optional<double> cost = std::nullopt)
{
    ProductVariant v;
    v.id = id;
    v.inventoryItemId = id + QStringLiteral("-item");
    v.price = price;
    v.unitCost = cost;
    v.inventoryLevels = std::move(levels);
    return v;
}

ProductRecord product(const QString& id, const QString& status, QList<ProductVariant> variants,
    std::optional<QString> vendor = std::nullopt, QStringList tags = {})
{
    ShopifyProduct p;
    p.id = id;
    p.title = id + QStringLiteral(" title");
    p.status = status;
    p.vendor = std::move(vendor);
    p.tags = std::move(tags);
    p.variants = std::move(variants);
    return makeProductRecord(std::move(p));
}

// Keeps the order of the items, so comparing the result with a list checks the order as well as
// the choice.
QStringList variantIds(const QList<StockTakeItem>& items)
{
    QStringList ids;
    for (const StockTakeItem& item : items)
        ids.append(item.variantId);
    return ids;
}

// The id is made from the expected quantity and the count, with -1 for no count: 10 and 9 give
// \"v109\". Items with the same figures share an id, and the summary tests rely on each of them
// still being added.
StockTakeItem counted(StockTakeItemStatus status, qint64 expected, qint64 onHand, std::optional<qint64> count,
    std::optional<double> price, std::optional<double> cost = std::nullopt)
{
    StockTakeItem item;
    item.variantId = QStringLiteral("v%1%2").arg(expected).arg(count.value_or(-1));
    item.status = status;
    item.expectedQty = expected;
    item.onHandQty = onHand;
    item.countedQty = count;
    item.retailPrice = price;
    item.unitCost = cost;
    return item;
}

} // namespace

// The Bar level comes first but is at another location, and the second Shop level is ignored, so
// the item takes 4 expected and 6 on hand from the first Shop level.
TEST(StockTakeItemRules, AnItemTakesTheFirstLevelAtTheLocation)
{
    const ProductRecord gin = product("gin", "ACTIVE",
        {variant("v1", {{kBar, "Bar", 9, 9}, {kShop, "Shop", 4, 6}, {kShop, "Shop", 1, 1}}, "not a price", 8.0)});
    const StockTakeItem item = makeStockTakeItem(*gin, gin->variants[0], kShop, kMade);
    EXPECT_EQ(item.expectedQty, 4);
    EXPECT_EQ(item.onHandQty, 6);
    // A price that cannot be read leaves the retail price unset instead of making it 0.
    EXPECT_FALSE(item.retailPrice);
    EXPECT_EQ(item.unitCost, 8.0);
    EXPECT_EQ(item.inventoryItemId, "v1-item");
    EXPECT_EQ(item.status, StockTakeItemStatus::pending);
    EXPECT_EQ(item.updatedAt, kMade);
    EXPECT_FALSE(item.countedQty || item.countedAt || item.countedByDevice || item.correctionAppliedAt);

    // Without a level at the location, expected and on hand are 0.
    const StockTakeItem elsewhere = makeStockTakeItem(*gin, gin->variants[0], "gid://shopify/Location/9", kMade);
    EXPECT_EQ(elsewhere.expectedQty, 0);
    EXPECT_EQ(elsewhere.onHandQty, 0);
}

TEST(StockTakeItemRules, FullAndPartialCountsTakeTheProductsTheirSettingsLetIn)
{
    // The statuses are written in mixed case on purpose, since \"Draft\" and \"active\" must match
    // like their capitals. Variant a2 has no level at all and a3 is at -2, the two sides of the
    // rule on missing and negative stock.
    const Catalogue catalogue{
        product("active", "ACTIVE", {variant("a1", {{kShop, "Shop", 3, 3}}), variant("a2", {}), variant("a3", {{kShop, "Shop", -2, 0}})}),
        product("draft", "Draft", {variant("d1", {{kShop, "Shop", 1, 1}})}, QString("Kestrel")),
        product("archived", "ARCHIVED", {variant("r1", {{kShop, "Shop", 1, 1}})}),
        product("unlisted", "UNLISTED", {variant("u1", {{kShop, "Shop", 1, 1}})}, QString("Kestrel"), {"gin"}),
        product("kestrel", "active", {variant("k1", {{kShop, "Shop", 0, 0}})}, QString("Kestrel"), {"gin", "Navy"}),
    };
    // The three status flags let in drafts, archived and unlisted products, in that order; active
    // ones need no flag. In the filter the second value is the vendor and the third the tag. With
    // vendor Kestrel and every flag set, the draft, unlisted and kestrel products match, giving
    // d1, u1 and k1. The tag \"navy\" does not match \"Navy\", so that row expects nothing.
    struct Row {
        const char* name;
        StockTakeType type;
        StockTakeFilter filter;
        StockTakeProductStatuses statuses;
        QStringList variants;
    } rows[] = {
        // No level at the location counts as 0 and stays in; below zero is left out.
        {"active only", StockTakeType::full, {}, {}, {"a1", "a2", "k1"}},
        {"with drafts, any case", StockTakeType::full, {}, {true, false, false}, {"a1", "a2", "d1", "k1"}},
        {"with archived", StockTakeType::full, {}, {false, true, false}, {"a1", "a2", "r1", "k1"}},
        {"with unlisted", StockTakeType::full, {}, {false, false, true}, {"a1", "a2", "u1", "k1"}},
        {"partial by vendor", StockTakeType::partial, {std::nullopt, QString("Kestrel"), std::nullopt}, {true, true, true},
            {"d1", "u1", "k1"}},
        {"partial by tag, exact case", StockTakeType::partial, {std::nullopt, std::nullopt, QString("navy")}, {}, {}},
        {"partial by vendor and tag", StockTakeType::partial, {std::nullopt, QString("Kestrel"), QString("gin")},
            {false, false, true}, {"u1", "k1"}},
        {"a filter is only for partial counts", StockTakeType::full, {QString("Wine"), std::nullopt, std::nullopt}, {},
            {"a1", "a2", "k1"}},
        {"cycle counts start empty", StockTakeType::cycleCount, {}, {true, true, true}, {}},
        {"spot checks start empty", StockTakeType::spotCheck, {}, {true, true, true}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The ids are expected in the order of the catalogue, so a change that reorders the items
        // fails here too.
        EXPECT_EQ(variantIds(sessionItems(catalogue, row.type, row.filter, kShop, row.statuses, kMade)), row.variants);
    }
    EXPECT_TRUE(sessionItems({}, StockTakeType::full, {}, kShop, {}, kMade).isEmpty());
}

TEST(StockTakeItemRules, ASpotCheckDrawsRandomlyAmongTheVariantsInStock)
{
    QList<ProductVariant> many;
    // The quantities run through 1, 2 and 3, so all 40 variants are in stock and can be drawn.
    for (int i = 0; i < 40; ++i)
        many.append(variant(QString("s%1").arg(i), {{kShop, "Shop", 1 + i % 3, 3}}));
    // Neither e1, at 0, nor e2, stocked only at the Bar, may be drawn. The draft product's variant
    // may, because a spot check goes by stock and not by status, which makes 41 to draw from.
    const Catalogue catalogue{product("stocked", "ACTIVE", many),
        product("empty", "ACTIVE", {variant("e1", {{kShop, "Shop", 0, 0}}), variant("e2", {{kBar, "Bar", 5, 5}})}),
        product("draft", "DRAFT", {variant("draft", {{kShop, "Shop", 2, 2}})})};

    QSet<QString> drawn;
    QSet<QStringList> orders;
    for (int run = 0; run < 30; ++run) {
        const QList<StockTakeItem> items = spotCheckItems(catalogue, kShop, 10, kMade);
        ASSERT_EQ(items.size(), 10);
        const QStringList ids = variantIds(items);
        // A set drops repeats, so a size of 10 shows that no variant was drawn twice in a run.
        EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 10);
        drawn.unite(QSet<QString>(ids.begin(), ids.end()));
        orders.insert(ids);
    }
    EXPECT_FALSE(drawn.contains("e1") || drawn.contains("e2"));
    // Ten of 41 can be drawn in so many orders that a repeat within 30 runs is next to impossible;
    // the limit of 25 leaves ample room.
    EXPECT_GT(orders.size(), 25); // a new order each run
    // A given variant is missed by all 30 runs with a chance of about 1 in 4,000, so far more than
    // 30 of them should turn up unless the draw favours some.
    EXPECT_GT(drawn.size(), 30);

    // Fewer than asked: all of them, a draft product's included, in random order.
    const Catalogue few{catalogue[1], catalogue[2], product("two", "ACTIVE", {variant("t1", {{kShop, "Shop", 1, 1}})})};
    const QStringList all = variantIds(spotCheckItems(few, kShop, 10, kMade));
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), (QSet<QString>{"draft", "t1"}));
    // The Bar has e2 in stock, so it is the requested size of 0 that makes this empty; on the next
    // line it is the location, where nothing has a level.
    EXPECT_TRUE(spotCheckItems(few, kBar, 0, kMade).isEmpty());
    EXPECT_TRUE(spotCheckItems(few, "gid://shopify/Location/9", 10, kMade).isEmpty());
}

// The pending item adds nothing. Quantities: 9 + 2 = 11 actual, 10 expected, 12 - 10 = 2
// committed, and 11 - 10 - 2 = -1 difference. Retail: 9 × 20 + 2 × 5 = 190, less 200 and 40, gives
// -50. The cost difference leaves the committed units out: 72 - 80 = -8. The second item has no
// cost and adds none. The last two figures are the variants inventoried and updated.
TEST(StockTakeSummaryRules, TheWorkedExample)
{
    const StockTakeItems items(QList<StockTakeItem>{
        counted(StockTakeItemStatus::counted, 10, 12, 9, 20.00, 8.00),
        counted(StockTakeItemStatus::counted, 0, 0, 2, 5.00),
        counted(StockTakeItemStatus::pending, 4, 4, std::nullopt, 3.00, 1.00),
    });
    const std::optional<StockTakeSummary> summary = computeStockTakeSummary(items);
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, (StockTakeSummary{11, 10, 2, -1, 190.00, 200.00, 40.00, -50.00, 72.00, 80.00, -8.00, 2, 0}));
}

TEST(StockTakeSummaryRules, FiguresAreSummedExactlyAndRoundedOnce)
{
    // Prices no binary fraction holds exactly: summed as doubles the differences would
    // not come to 0.
    QList<StockTakeItem> list;
    // Expected, on hand and count are equal in each item, so the differences must come to exactly
    // 0. The first price runs from 0.10 to 0.16 in steps of 0.01, and the 1,000 of them add up to
    // 129.97.
    for (int i = 0; i < 1000; ++i) {
        list.append(counted(StockTakeItemStatus::counted, 3, 3, 3, 0.1 + 0.01 * (i % 7), 0.07));
        list.append(counted(StockTakeItemStatus::counted, 7, 7, 7, 19.99, 2.345));
    }
    const std::optional<StockTakeSummary> even = computeStockTakeSummary(StockTakeItems(list));
    ASSERT_TRUE(even);
    EXPECT_EQ(even->differenceQty, 0);
    EXPECT_EQ(even->differenceRetail, 0.0);
    EXPECT_EQ(even->differenceCost, 0.0);
    EXPECT_EQ(even->committedRetail, 0.0);
    EXPECT_EQ(even->actualRetail, 140'319.91); // 3 × £129.97 + 7 × £19,990.00, to the penny
    EXPECT_EQ(even->actualCost, 16'625.0); // 3 × 70 + 7 × 2,345, in pounds

    // An empty actualRetail stands for no summary at all, while an empty actualCost means a
    // summary without cost figures. In the row of thirds, 3 × 0.0033 = 0.0099 rounds to 0.01;
    // rounding each unit's price first would have given 0.
    struct Row {
        const char* name;
        QList<StockTakeItem> items;
        std::optional<double> actualRetail;
        std::optional<double> actualCost;
        qint64 variantsInventoried;
    } rows[] = {
        {"half a penny rounds away from zero", {counted(StockTakeItemStatus::counted, 0, 0, 1, 0.005)}, 0.01, std::nullopt, 1},
        {"and below zero too", {counted(StockTakeItemStatus::counted, 0, 0, -1, 0.005)}, -0.01, std::nullopt, 1},
        {"thirds of a penny round once", {counted(StockTakeItemStatus::counted, 0, 0, 3, 0.0033)}, 0.01, std::nullopt, 1},
        {"a skipped item without a count adds 0 actual",
            {counted(StockTakeItemStatus::skipped, 4, 6, std::nullopt, 2.50, 1.00)}, 0.0, 0.0, 1},
        {"no cost anywhere: none", {counted(StockTakeItemStatus::counted, 1, 1, 1, 2.00)}, 2.0, std::nullopt, 1},
        {"nothing counted: no summary", {counted(StockTakeItemStatus::pending, 1, 1, std::nullopt, 2.00)}, std::nullopt,
            std::nullopt, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<StockTakeSummary> summary = computeStockTakeSummary(StockTakeItems(row.items));
        ASSERT_EQ(summary.has_value(), row.actualRetail.has_value());
        if (!summary)
            continue;
        EXPECT_EQ(summary->actualRetail, *row.actualRetail);
        EXPECT_EQ(summary->actualCost, row.actualCost);
        EXPECT_EQ(summary->shopifyCost.has_value(), row.actualCost.has_value());
        EXPECT_EQ(summary->variantsInventoried, row.variantsInventoried);
    }
    // This picks the skipped item by its position, so a row added above it would change what is
    // checked. With 4 expected, 6 on hand and no count, 2 are committed and the difference is 0 -
    // 4 - 2 = -6. Committed retail is 2 × 2.50 = 5, and the cost difference 0 - 4 × 1 = -4.
    const std::optional<StockTakeSummary> skipped = computeStockTakeSummary(StockTakeItems(rows[3].items));
    EXPECT_EQ(skipped->shopifyQty, 4);
    EXPECT_EQ(skipped->committedQty, 2);
    EXPECT_EQ(skipped->differenceQty, -6);
    EXPECT_EQ(skipped->committedRetail, 5.0);
    EXPECT_EQ(skipped->differenceCost, -4.0);

    // A pending item zeroed at closing counts as updated and nowhere else.
    StockTakeItem zeroed = counted(StockTakeItemStatus::pending, 5, 5, std::nullopt, 9.00);
    // This flag alone makes the item count as updated. Its 5 expected stay out of shopifyQty,
    // which is 1 from the counted item.
    zeroed.correctionApplied = true;
    const std::optional<StockTakeSummary> withZeroed =
        computeStockTakeSummary(StockTakeItems(QList<StockTakeItem>{zeroed, counted(StockTakeItemStatus::counted, 1, 1, 1, 1.0)}));
    EXPECT_EQ(withZeroed->variantsUpdated, 1);
    EXPECT_EQ(withZeroed->variantsInventoried, 1);
    EXPECT_EQ(withZeroed->shopifyQty, 1);
}

TEST(StockTakeSummaryRules, LargeFiguresAmongManySmallOnesAreSummedExactly)
{
    // One item far beyond the usual sizes, in quantities and in money, among hundreds of
    // ordinary ones.
    QList<StockTakeItem> list;
    // At i = 300 the large item is added as well as the ordinary one, not in its place, which
    // makes 601 items. The 600 ordinary ones must survive beside it to the penny: 50,000,000 ×
    // 250,000 + 600 × 19.99 = 12,500,000,011,994.
    for (int i = 0; i < 600; ++i) {
        if (i == 300)
            list.append(counted(StockTakeItemStatus::counted, 40'000'000, 40'000'000, 50'000'000, 250'000.00, 120'000.00));
        list.append(counted(StockTakeItemStatus::counted, 2, 3, 1, 19.99, 2.345));
    }
    const std::optional<StockTakeSummary> summary = computeStockTakeSummary(StockTakeItems(list));
    ASSERT_TRUE(summary);
    EXPECT_EQ(*summary, (StockTakeSummary{50'000'600, 40'001'200, 600, 9'998'800, 12'500'000'011'994.00,
                            10'000'000'023'988.00, 11'994.00, 2'499'999'976'012.00, 6'000'000'001'407.00,
                            4'800'000'002'814.00, 1'199'999'998'593.00, 601, 0}));
}
