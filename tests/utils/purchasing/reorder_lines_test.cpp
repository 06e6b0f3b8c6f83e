/*
 * Checks how stock shortfalls become suggested quantities, and how those become order lines,
 * totals, export rows and an e-mail. Two views are covered: one groups low variants of all
 * suppliers, the other lists one supplier's catalogue rows, split into mapped and unmapped.
 * Quantities typed by the user live in a separate map that overrides the suggestions, so the later
 * steps need both the lines and that map. Small builders derive the ids from short keys, which is
 * how products, rows and rules find each other.
 */
#include "utils/purchasing/reorder_lines.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// A product of one variant ("v" + id) with its stock at each location given.
ProductRecord reorderProduct(const QString& id, QList<qint64> levels, std::optional<qint64> minStock = {},
    std::optional<qint64> maxStockShop = {}, const QString& variantTitle = ProductVariant::kDefaultTitle)
{
    // The same key gives the product id, variant id and SKU, so "1" yields "p1", "v1" and "SKU-1".
    // An empty list of levels leaves the variant without any stock location.
    ShopifyProduct product;
    product.id = "p" + id;
    product.title = "Product " + id;
    product.minStock = minStock;
    product.maxStockShop = maxStockShop;
    ProductVariant variant;
    variant.id = "v" + id;
    variant.title = variantTitle;
    variant.sku = "SKU-" + id;
    for (qsizetype i = 0; i < levels.size(); ++i)
        variant.inventoryLevels.append({QString::number(i), QStringLiteral("Location %1").arg(i), levels[i], levels[i]});
    product.variants.append(variant);
    return makeProductRecord(std::move(product));
}

// A catalogue row of the supplier mapped to "v" + id (none for an empty id).
SupplierProduct reorderRow(const QString& supplier, const QString& name, const QString& id, double price,
    std::optional<qint64> pack = 6, std::optional<double> bottle = {})
{
    // The row id joins supplier and name, as in "s1-Gin", and is the key used in the quantity maps
    // below. Without a bottle price, the cost of a bottle comes from the case price and the pack.
    SupplierProduct row;
    row.id = supplier + "-" + name;
    row.supplierId = supplier;
    row.supplierName = name;
    row.supplierCode = "C-" + name;
    row.price = price;
    row.packSize = pack;
    row.bottlePrice = bottle;
    if (!id.isEmpty()) {
        row.shopifyProductId = "p" + id;
        row.shopifyVariantId = "v" + id;
    }
    return row;
}

// With no policy given, suggestions for the supplier are counted in cases.
Supplier reorderSupplier(const QString& id, const QString& name, std::optional<CasePolicy> policy = {})
{
    Supplier supplier;
    supplier.id = id;
    supplier.name = name;
    supplier.casePolicy = policy;
    return supplier;
}

ReorderThreshold reorderRule(const QString& id, int threshold, int reorderQty, std::optional<QString> supplier = {})
{
    // The variant id is built as in the product builder, so a rule and a product with the same key
    // belong together.
    ReorderThreshold rule;
    rule.variantId = "v" + id;
    rule.productTitle = "Product " + id;
    rule.threshold = threshold;
    rule.reorderQty = reorderQty;
    rule.supplierId = std::move(supplier);
    return rule;
}

// The suggestions of the all-suppliers view, by variant id.
QHash<QString, qint64> groupSuggestions(const QList<ReorderGroup>& groups)
{
    // A variant that is not listed has no entry, which keeps "not listed" distinct from a
    // suggestion of 0.
    QHash<QString, qint64> out;
    for (const ReorderGroup& group : groups) {
        for (const ReorderGroupItem& item : group.items)
            out.insert(item.threshold.variantId, item.suggestedQty);
    }
    return out;
}

} // namespace

TEST(ReorderGroupsTest, VariantsBelowTheirMinimumSuggestTheirShortfallInCasesOrTheRulesQuantity)
{
    const QList<Supplier> suppliers{reorderSupplier("s1", "Speyside")};
    struct Case {
        const char* name;
        ProductRecord product;
        QList<ReorderThreshold> rules;
        std::optional<qint64> pack;
        std::optional<qint64> suggested; // none: not listed
    };
    // The suggestion is the larger of the shortfall in cases, rounded up, and the rule's quantity.
    // From 0 to 12 with a pack of 6 is 2 cases, so a rule of 4 wins and a rule of 1 doesn't. Only
    // stock strictly below the minimum is listed, and without a minimum even -4 is not.
    const QList<Case> cases{
        {"stock over every location: 2 + 3 against 6, pack 6", reorderProduct("1", {2, 3}, 6), {}, 6, 1},
        {"rule quantity 4 beats a shortfall of 2 cases", reorderProduct("1", {0}), {reorderRule("1", 12, 4)}, 6, 4},
        {"rule quantity 1 gives the shortfall", reorderProduct("1", {0}), {reorderRule("1", 12, 1)}, 6, 2},
        {"no upper limit", reorderProduct("1", {0}), {reorderRule("1", 6000, 1)}, 6, 1000},
        {"stock equal to the minimum", reorderProduct("1", {6}, 6), {}, 6, std::nullopt},
        {"stock just below it", reorderProduct("1", {5}, 6), {}, 6, 1},
        {"no minimum anywhere, however low", reorderProduct("1", {-4}), {}, 6, std::nullopt},
        {"the rule's threshold over the product's minimum", reorderProduct("1", {5}, 4), {reorderRule("1", 10, 1)}, 6, 1},
        // A case without a pack size counts 6 bottles, as the Stock tab counts it.
        {"a pack-less row counts 6 a case", reorderProduct("1", {0}, 12), {}, std::nullopt, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ReorderGroup> groups
            = reorderGroups({reorderRow("s1", "Gin", "1", 60, c.pack)}, {c.product}, suppliers, c.rules);
        const QHash<QString, qint64> suggested = groupSuggestions(groups);
        // An absent variant becomes an empty optional here; reading the value directly would give
        // 0 and hide the difference.
        EXPECT_EQ(suggested.contains("v1") ? std::optional<qint64>(suggested.value("v1")) : std::nullopt, c.suggested);
    }
}

TEST(ReorderGroupsTest, TheSupplierComesFromTheRuleElseTheRowAndGroupsGoByName)
{
    const QList<Supplier> suppliers{reorderSupplier("s1", "beta"), reorderSupplier("s2", "Alpha")};
    // Products 1 to 3 have no minimum of their own, so only a rule can list them, while product 4
    // is listed by its minimum of 3 without a rule.
    const Catalogue shop{reorderProduct("1", {0}), reorderProduct("2", {0}), reorderProduct("3", {0}),
        reorderProduct("4", {0}, 3)};
    const QList<SupplierProduct> rows{reorderRow("s1", "One", "1", 60), reorderRow("s2", "Four", "4", 60)};
    // 1: a rule without supplier takes its row's; 2: a rule naming s2; 3: neither → not shown.
    const QList<ReorderThreshold> rules{reorderRule("1", 5, 1), reorderRule("2", 5, 1, "s2"), reorderRule("3", 5, 1)};
    const QList<ReorderGroup> groups = reorderGroups(rows, shop, suppliers, rules);
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].supplierName, "Alpha");
    ASSERT_EQ(groups[0].items.size(), 2);
    EXPECT_EQ(groups[0].items[0].threshold.variantId, "v2");
    // The rule names s2, which has no catalogue row for this variant, so the item is shown without
    // one.
    EXPECT_FALSE(groups[0].items[0].row);
    // Made in memory from the product: its minimum, reorder quantity 1, the row's supplier.
    const ReorderThreshold& made = groups[0].items[1].threshold;
    EXPECT_EQ(made.threshold, 3);
    EXPECT_EQ(made.reorderQty, 1);
    EXPECT_EQ(made.supplierId, "s2");
    EXPECT_EQ(made.sku, "SKU-4");
    EXPECT_EQ(groups[1].supplierName, "beta");
    EXPECT_EQ(groups[1].items[0].threshold.variantId, "v1");

    // Group names are compared with case, capitals first: "Beta" comes before "alpha", just as
    // "Alpha" came before "beta".
    const QList<ReorderGroup> upper = reorderGroups(rows, shop,
        {reorderSupplier("s1", "alpha"), reorderSupplier("s2", "Beta")}, rules);
    EXPECT_EQ(upper[0].supplierName, "Beta");
    // A supplier not on the list goes under its id.
    EXPECT_EQ(reorderGroups(rows, shop, {}, rules)[0].supplierName, "s1");
}

TEST(ReorderGroupsTest, AGroupsOrderLeavesZeroLinesOutAndTakesTheRowsCasePrice)
{
    // Product 1 is one case short, product 2 would suggest 2 cases of 6, and product 3 has only a
    // rule asking for 3 and no catalogue row.
    const QList<ReorderGroup> groups = reorderGroups({reorderRow("s1", "One", "1", 60), reorderRow("s1", "Two", "2", 0, {})},
        {reorderProduct("1", {0}, 6, {}, "1L"), reorderProduct("2", {0}, 12), reorderProduct("3", {0})},
        {reorderSupplier("s1", "Speyside")}, {reorderRule("3", 2, 3, "s1")});
    ASSERT_EQ(groups.size(), 1);
    // The map holds only changed quantities, under the variant id in this view. Setting v2 to 0
    // removes its line, while v1 and v3 keep their suggestions of 1 and 3.
    const QList<SupplierOrderLine> lines = groupOrderLines(groups[0], {{"v2", 0}});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], (SupplierOrderLine{"s1-One", "v1", "Product 1", "1L", "C-One", 1, 60, 6}));
    // No row: no price, code or row id, pack 1.
    EXPECT_EQ(lines[1], (SupplierOrderLine{std::nullopt, "v3", "Product 3", std::nullopt, std::nullopt, 3, 0, 1}));
    EXPECT_TRUE(groupOrderLines(groups[0], {{"v1", 0}, {"v2", 0}, {"v3", 0}}).isEmpty());
}

TEST(SupplierReorderLinesTest, SuggestionsFollowTheShortfallAndThePolicy)
{
    struct Case {
        const char* name;
        std::optional<CasePolicy> policy;
        ProductRecord product;
        QList<ReorderThreshold> rules;
        qint64 suggested;
        std::optional<qint64> minimum;
    };
    // The minimum is the rule's threshold, else the product's minimum, else its shop maximum. Full
    // cases round up and stop at 99: 1000 bottles in sixes would be 167. Split case and both count
    // bottles and stop at 9999. Unlike the grouped view, the rule's own quantity plays no part:
    // threshold 10 with quantity 5 suggests 10.
    const QList<Case> cases{
        {"cases: shortfall 8 → 2", CasePolicy::fullCasesOnly, reorderProduct("1", {0}, 8), {}, 2, 8},
        {"cases: shortfall 1 → 1", CasePolicy::fullCasesOnly, reorderProduct("1", {7}, 8), {}, 1, 8},
        {"cases: shortfall 1000 → 99", CasePolicy::fullCasesOnly, reorderProduct("1", {0}, 1000), {}, 99, 1000},
        {"split: shortfall 8 → 8", CasePolicy::splitCase, reorderProduct("1", {0}, 8), {}, 8, 8},
        {"both: shortfall 12000 → 9999", CasePolicy::both, reorderProduct("1", {0}, 12000), {}, 9999, 12000},
        {"threshold 10 over minStock 4", CasePolicy::splitCase, reorderProduct("1", {0}, 4), {reorderRule("1", 10, 5)}, 10, 10},
        {"maxStockShop 6 without either", CasePolicy::splitCase, reorderProduct("1", {0}, {}, 6), {}, 6, 6},
        {"none → 0", CasePolicy::splitCase, reorderProduct("1", {0}), {}, 0, std::nullopt},
        {"no supplier on the list counts cases", std::nullopt, reorderProduct("1", {0}, 8), {}, 2, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case without a policy also leaves the supplier off the list, which tests the fallback
        // to counting cases.
        const QList<Supplier> suppliers = c.policy ? QList<Supplier>{reorderSupplier("s1", "Speyside", c.policy)}
                                                   : QList<Supplier>{};
        const SupplierReorderLines lines
            = supplierReorderLines("s1", {reorderRow("s1", "Gin", "1", 60)}, {c.product}, suppliers, c.rules, false);
        ASSERT_EQ(lines.mapped.size(), 1);
        EXPECT_EQ(lines.mapped[0].suggestedQty, c.suggested);
        EXPECT_EQ(lines.mapped[0].minStock, c.minimum);
        // Each case that has a minimum starts with stock below it, so having a minimum and being
        // below it must agree here.
        EXPECT_EQ(lines.mapped[0].belowMinimum(), c.minimum.has_value());
    }
}

TEST(SupplierReorderLinesTest, AnotherSuppliersLowerBottlePriceZeroesTheSuggestionUnlessItIsNotStocked)
{
    const Catalogue shop{reorderProduct("1", {0}, 6)};
    const QList<Supplier> suppliers{reorderSupplier("s1", "Here", CasePolicy::splitCase), reorderSupplier("s2", "There")};
    struct Case {
        const char* name;
        double otherBottle;
        bool notStocked;
        qint64 suggested;
    };
    // This supplier's bottle costs 60 / 6 = £10.00 and the shortfall is 6 bottles. Only a strictly
    // lower price elsewhere sets the suggestion to 0; a tie keeps the order here.
    const QList<Case> cases{
        {"0.01 cheaper elsewhere", 9.99, false, 0},
        {"equal price kept", 10.00, false, 6},
        {"dearer kept", 10.50, false, 6},
        {"a rival the shop does not buy from is ignored", 5.00, true, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case price is 0 on purpose: the comparison has to use the stated bottle price, not
        // one worked out from the case.
        SupplierProduct other = reorderRow("s2", "Gin", "1", 0, 6, c.otherBottle);
        other.notStocked = c.notStocked;
        const SupplierReorderLines lines = supplierReorderLines(
            "s1", {reorderRow("s1", "Gin", "1", 60), other}, shop, suppliers, {}, false);
        ASSERT_EQ(lines.mapped.size(), 1);
        EXPECT_EQ(lines.mapped[0].suggestedQty, c.suggested);
        // A row marked as not stocked is left out of the offers altogether, not merely passed over
        // in the price comparison.
        EXPECT_EQ(lines.mapped[0].offers.size(), c.notStocked ? 0 : 1);
    }
}

TEST(SupplierReorderLinesTest, LinesSortFilterTotalAndOrderOverEveryLine)
{
    const QList<Supplier> suppliers{reorderSupplier("s1", "Here"), reorderSupplier("s2", "There")};
    const Catalogue shop{reorderProduct("1", {10}, 6), reorderProduct("2", {0}, 6), reorderProduct("3", {0}, 12)};
    const QList<SupplierProduct> rows{
        reorderRow("s1", "Apple", "1", 60), // at its minimum
        reorderRow("s1", "Banana", "2", 60), // below; cheaper at s2
        reorderRow("s1", "Cherry", "3", 30, {}), // below; no pack: 6 a case
        reorderRow("s1", "Damson", "9", 40), // its variant is gone
        reorderRow("s1", "Elder", "", 24), // never mapped
        reorderRow("s2", "Banana", "2", 48), // £8.00 a bottle against £10.00
        reorderRow("s2", "Apple", "1", 66),
    };
    // The last argument picks the order: false puts lines below their minimum first, true goes by
    // the name in the supplier's catalogue.
    const SupplierReorderLines lines = supplierReorderLines("s1", rows, shop, suppliers, {}, false);
    QStringList names;
    for (const ReorderLine& line : lines.mapped)
        names.append(line.row.supplierName);
    EXPECT_EQ(names, (QStringList{"Banana", "Cherry", "Apple"})); // below the minimum first
    // A row counts as unmapped both when it has no variant id and when its id finds no product in
    // the shop, as with Damson.
    ASSERT_EQ(lines.unmapped.size(), 2);
    EXPECT_EQ(lines.unmapped[0].supplierName, "Damson");
    EXPECT_EQ(lines.mapped[1].packSize, 6);
    EXPECT_EQ(lines.mapped[1].suggestedQty, 2);
    // Banana is 6 bottles short, but s2 sells it at a lower bottle price, so nothing is suggested
    // here.
    EXPECT_EQ(lines.mapped[0].suggestedQty, 0);
    EXPECT_EQ(supplierReorderLines("s1", rows, shop, suppliers, {}, true).mapped[0].row.supplierName, "Apple");

    // Filters: Banana is cheaper elsewhere, Apple cheapest here, Cherry offered nowhere else.
    const ReorderQuantities none;
    // Mapped lines and unmapped rows go through different overloads. An unmapped row is judged by
    // quantity alone, so it can't pass either price filter.
    const auto shown = [&](ReorderViewFilter filter) {
        QStringList out;
        for (const ReorderLine& line : lines.mapped) {
            if (passesFilter(line, quantityOf(line, none), filter))
                out.append(line.row.supplierName);
        }
        for (const SupplierProduct& other : lines.unmapped) {
            if (passesFilter(quantityOf(other, none), filter))
                out.append(other.supplierName);
        }
        return out;
    };
    EXPECT_EQ(shown(ReorderViewFilter::unorderedOnly), (QStringList{"Banana", "Apple", "Damson", "Elder"}));
    EXPECT_EQ(shown(ReorderViewFilter::orderedOnly), (QStringList{"Cherry"}));
    // Apple costs £10.00 a bottle here against 66 / 6 = £11.00 at s2. Cherry has no rival offer,
    // so it counts as neither cheapest here nor cheaper elsewhere.
    EXPECT_EQ(shown(ReorderViewFilter::cheapestHere), (QStringList{"Apple"}));
    EXPECT_EQ(shown(ReorderViewFilter::cheaperElsewhere), (QStringList{"Banana"}));
    EXPECT_TRUE(matchesSearch("Hedgerow GIN", "gin"));
    EXPECT_FALSE(matchesSearch("Rum", "gin"));

    // The total and the order count every line, shown or not.
    const ReorderQuantities set{{"s1-Elder", 3}};
    // Cherry keeps its suggestion of 2 cases at £30 and Elder takes the 3 typed in at £24, in
    // whole pence: 6000 + 7200 = 13200.
    EXPECT_EQ(reorderTotalPence(lines, set), 2 * 3000 + 3 * 2400);
    const QList<SupplierOrderLine> order = supplierOrderLines(lines, set);
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order[0], (SupplierOrderLine{"s1-Cherry", "v3", "Product 3", std::nullopt, "C-Cherry", 2, 30, 6}));
    // An unmapped row can still be ordered: it has an empty variant id and takes its product name
    // from the supplier's catalogue.
    EXPECT_EQ(order[1], (SupplierOrderLine{"s1-Elder", "", "Elder", std::nullopt, "C-Elder", 3, 24, 6}));

    // Cherry has the only suggestion above 0, so an explicit 0 for it empties the order. An entry
    // of 0 is a choice and must not fall back to the suggestion.
    const ReorderQuantities zero{{"s1-Cherry", 0}};
    EXPECT_FALSE(hasAnyQty(lines, zero));
    EXPECT_TRUE(supplierOrderLines(lines, zero).isEmpty());
    // Only an unlinked line at 3.
    const QList<SupplierOrderLine> onlyOther = supplierOrderLines(lines, {{"s1-Cherry", 0}, {"s1-Damson", 3}});
    ASSERT_EQ(onlyOther.size(), 1);
    EXPECT_EQ(onlyOther[0].shopifyVariantId, "");
    EXPECT_EQ(onlyOther[0].productName, "Damson");
}

TEST(SupplierReorderLinesTest, ByTheBottleLinesCostABottleAndCountOneAPack)
{
    // Under this policy quantities are bottles: stock 1 against 4 suggests 3. Gin has a stated
    // bottle price of 11, which is used instead of 60 / 6 = 10, while Other has none and costs 48
    // / 6 = 8. Each line has pack 1, so price and quantity stay in the same unit.
    const SupplierReorderLines lines = supplierReorderLines("s1",
        {reorderRow("s1", "Gin", "1", 60, 6, 11), reorderRow("s1", "Other", "", 48, 6)}, {reorderProduct("1", {1}, 4)},
        {reorderSupplier("s1", "Here", CasePolicy::both)}, {}, false);
    const QList<SupplierOrderLine> order = supplierOrderLines(lines, {{"s1-Other", 2}});
    ASSERT_EQ(order.size(), 2);
    EXPECT_EQ(order[0].casesOrdered, 3);
    EXPECT_EQ(order[0].unitPrice, 11);
    EXPECT_EQ(order[0].packSize, 1);
    EXPECT_EQ(order[1].unitPrice, 8);
    EXPECT_EQ(order[1].packSize, 1);
    EXPECT_EQ(reorderTotalPence(lines, {{"s1-Other", 2}}), 3 * 1100 + 2 * 800);
}

TEST(ReorderCardTextsTest, TonesAndPriceLines)
{
    struct ToneCase {
        qint64 stock, minimum;
        MinStockTone tone;
    };
    // Stock is judged before the minimum: 0 or less is red even when no minimum is set. A minimum
    // of 0 with stock in hand is grey, and stock equal to the minimum is green.
    for (const ToneCase& c : QList<ToneCase>{{3, 6, MinStockTone::orange}, {6, 6, MinStockTone::green},
             {5, 0, MinStockTone::grey}, {0, 6, MinStockTone::red}, {0, 0, MinStockTone::red}, {-1, 0, MinStockTone::red}}) {
        SCOPED_TRACE(c.stock);
        EXPECT_EQ(minStockTone(c.stock, c.minimum), c.tone);
    }
    // Without a pack the price is shown as the price of one bottle, not divided by 6 as the order
    // calculations would do. The flag decides whether the supplier's code is shown.
    SupplierProduct row = reorderRow("s1", "Gin", "1", 12, {});
    EXPECT_EQ(reorderPriceLine(row, true), "£12.00  ·  £12.00/btl  ·  C-Gin");
    row.packSize = 6;
    row.rrp = 3;
    EXPECT_EQ(reorderPriceLine(row, false), "£12.00/cs6  ·  £2.00/btl  ·  RRP £3.00");
    EXPECT_EQ(casePriceText(12, std::nullopt), "£12.00");
}

TEST(ReorderExportTest, RowsTheEmailBodyAndItsId)
{
    // Edits a copy and wraps it in a new record, leaving the given one unchanged. The product must
    // have at least one variant.
    const auto withoutSku = [](const ProductRecord& product) {
        ShopifyProduct copy = *product;
        copy.variants[0].sku.reset();
        return makeProductRecord(copy);
    };
    SupplierProduct codeless = reorderRow("s1", "Bare", "3", 10);
    codeless.supplierCode.reset();
    // The three products cover the choice of code: the shop's SKU first, then the supplier's code,
    // then an empty string. With true as the last argument the mapped rows come out as Bare, Gin,
    // Rum.
    const SupplierReorderLines lines = supplierReorderLines("s1",
        {reorderRow("s1", "Gin", "1", 60), reorderRow("s1", "Rum", "2", 30), codeless, reorderRow("s1", "Loose", "", 24)},
        {reorderProduct("1", {2}, 14), withoutSku(reorderProduct("2", {1}, 5)), withoutSku(reorderProduct("3", {0}, 6))}, {reorderSupplier("s1", "Here")}, {}, true);
    // Loose has no product and so no suggestion; it is exported only because a quantity is set,
    // with stock and minimum as 0.
    const QList<ReorderRow> rows = reorderExportRows(lines, {{"s1-Loose", 1}});
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (ReorderRow{"Product 3", "", 0, 6, 1, 10})); // no SKU and no code
    EXPECT_EQ(rows[1], (ReorderRow{"Product 1", "SKU-1", 2, 14, 2, 60}));
    EXPECT_EQ(rows[2], (ReorderRow{"Product 2", "C-Rum", 1, 5, 1, 30})); // the code without a SKU
    EXPECT_EQ(rows[3], (ReorderRow{"Loose", "C-Loose", 0, 0, 1, 24}));

    // The price of 24.225 checks when rounding happens: 2 × 24.225 = 48.45, plus 75.00 is £123.45.
    // Rounding the unit price to pence first would give a different total.
    const QList<ReorderRow> two{{"Hedgerow Gin", "HG1", 0, 0, 3, 25}, {"Dark Rum", "", 0, 0, 2, 24.225}};
    EXPECT_EQ(supplierOrderEmailBody("Kestrel Spirits", two),
        "Purchase order from Kestrel Spirits\n\n3 × Hedgerow Gin (HG1)\n2 × Dark Rum\n\nTotal: £123.45\n\n"
        "The full order is attached as a PDF.\n\nMany thanks,\nKestrel Spirits");
    // The readable part of the id holds the supplier, the date, the number of rows, the summed
    // quantity and the total in whole pounds: 2, 5 and 123. The same order must always give the
    // same id.
    const QString id = reorderEmailId(two, QDate(2025, 3, 5), "abc-1");
    EXPECT_TRUE(id.startsWith("supplier_po__abc-1__20250305__2_5_123_")) << id.toStdString();
    EXPECT_EQ(reorderEmailId(two, QDate(2025, 3, 5), "abc-1"), id);
    // Another order of the same count, quantities and rounded total gets its own id.
    const QList<ReorderRow> other{{"Hedgerow Gin", "HG1", 0, 0, 2, 25}, {"Dark Rum", "", 0, 0, 3, 24.48}};
    EXPECT_NE(reorderEmailId(other, QDate(2025, 3, 5), "abc-1"), id);
    EXPECT_TRUE(reorderEmailId(other, QDate(2025, 3, 5), "abc-1").startsWith("supplier_po__abc-1__20250305__2_5_123_"));

    Supplier supplier = reorderSupplier("s1", "Here");
    // With no contacts there is no address. The address of baContact is used, trimmed of spaces,
    // until an orders contact with an address takes precedence.
    EXPECT_FALSE(supplierOrderAddress(supplier));
    supplier.baContact = SupplierContact{std::nullopt, std::nullopt, " accounts@here.test "};
    EXPECT_EQ(supplierOrderAddress(supplier), "accounts@here.test");
    supplier.ordersContact = SupplierContact{std::nullopt, std::nullopt, "orders@here.test"};
    EXPECT_EQ(supplierOrderAddress(supplier), "orders@here.test");
}
