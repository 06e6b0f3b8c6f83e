/*
 * Linking an invoice line to a supplier row fills in its cost comparison, proposed sell price and
 * ticks, and these tests pin those figures. They also cover the search that finds a product to
 * link to, and the column roles that become a saved template and are read back as settings for the
 * next import. The linking cases join through one variant id: rowFor puts v1 on the row, and the
 * price and cost maps passed to linkedInvoiceLine are keyed by it.
 */
#include "utils/purchasing/invoice_columns.h"
#include "utils/purchasing/invoice_linking.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// The price is for a whole case when a pack size is given: 54 with a pack of 6 compares as 9.00 a
// bottle.
SupplierProduct rowFor(double price, std::optional<qint64> pack)
{
    SupplierProduct row;
    row.id = QStringLiteral("row-1");
    row.price = price;
    row.packSize = pack;
    row.shopifyProductId = QStringLiteral("p1");
    row.shopifyVariantId = QStringLiteral("v1");
    return row;
}

} // namespace

TEST(InvoiceLinkingTest, LinkedFiguresAgainstTheVariant)
{
    struct Case {
        const char* what;
        InvoiceLine line;
        SupplierProduct row;
        std::optional<double> unitCost;
        bool flagged;
        bool updateCost;
        std::optional<double> proposed;
    };
    // The invoice side comes to 60 / 6 = 10.00 a bottle. The expected proposals equal the current
    // 15.00 plus the rise in cost: 10 - 9 gives 16.00 and 10 - 5 gives 20.00. With no pack size
    // the case prices are compared, and 60 - 59 gives 16.00 as well, but the line is flagged
    // although the rise is small.
    const InvoiceLine caseLine{.productName = "Gin", .casePrice = 60, .caseQty = 1, .packSize = 6, .unitOfIssue = "Cases"};
    InvoiceLine noPack = caseLine;
    noPack.packSize.reset();
    const InvoiceLine noUnit{.productName = "Gin", .casePrice = 60, .caseQty = 1, .packSize = 6};
    const std::vector<Case> cases{
        {"per bottle 10.00 against 9.00", caseLine, rowFor(54, 6), 9.0, false, true, 16.0},
        {"against 5.00: flagged, proposal kept", caseLine, rowFor(30, 6), 5.0, true, false, 20.0},
        {"no unit of issue, row price 54", noUnit, rowFor(54, 6), std::nullopt, false, true, 16.0},
        {"no unit of issue, a jump of over half", noUnit, rowFor(30, 6), std::nullopt, true, false, 20.0},
        {"no pack anywhere", noPack, rowFor(59, std::nullopt), std::nullopt, true, false, 16.0},
    };
    for (const Case& c : cases) {
        // An empty map makes the reference cost come from the row's own price, 54 / 6 = 9.00 or 30
        // / 6 = 5.00, so the cases without a unit cost expect the same figures as those with one.
        QHash<QString, double> costs;
        if (c.unitCost)
            costs.insert("v1", *c.unitCost);
        const InvoiceLine linked = linkedInvoiceLine(c.line, c.row, {{"v1", 15.0}}, costs);
        EXPECT_EQ(linked.costChangeFlagged, c.flagged) << c.what;
        EXPECT_EQ(linked.updateCostPrice, c.updateCost) << c.what;
        // A flagged line keeps its proposal for display but is not ticked, so a doubtful cost does
        // not reach the shop without someone choosing it.
        EXPECT_EQ(linked.updateSellPrice, c.proposed && !c.flagged) << c.what;
        EXPECT_EQ(linked.proposedSellPrice, c.proposed) << c.what;
        EXPECT_TRUE(linked.receiveStock) << c.what;
        EXPECT_EQ(linked.currentSellPrice, 15.0) << c.what;
    }
    const InvoiceLine linked = linkedInvoiceLine(caseLine, rowFor(54, 6), {{"v1", 15.0}}, {{"v1", 9.0}});
    EXPECT_EQ(linked.invoicePerBottleCost, 10.0);
    EXPECT_EQ(linked.referencePerBottleCost, 9.0);
}

TEST(InvoiceLinkingTest, RelinkingClearsTheOldProductsFiguresAndKeepsOverrides)
{
    // The sell price, proposal and RRP belong to the product linked before, so they have to go
    // even when nothing replaces them. The two overrides were set on the line itself and survive
    // the change of product.
    InvoiceLine line{.productName = "Gin", .casePrice = 54, .caseQty = 1, .packSize = 6};
    line.currentSellPrice = 30;
    line.proposedSellPrice = 31;
    line.effectiveRrp = 35;
    line.overrideSellPrice = 29;
    line.packSizeOverride = 12;
    // The new variant is not in the cache and its cost is unchanged.
    const InvoiceLine linked = linkedInvoiceLine(line, rowFor(54, 6), {}, {});
    EXPECT_EQ(linked.currentSellPrice, std::nullopt);
    EXPECT_EQ(linked.proposedSellPrice, std::nullopt);
    EXPECT_EQ(linked.effectiveRrp, std::nullopt);
    EXPECT_FALSE(linked.updateSellPrice);
    EXPECT_EQ(linked.overrideSellPrice, 29);
    EXPECT_EQ(linked.packSizeOverride, 12);
    EXPECT_EQ(linked.catalogueMatch->shopifyVariantId, "v1");
}

TEST(InvoiceLinkingTest, SearchIsCaseBlindCappedAndOffersTheSizeFirst)
{
    Catalogue products;
    for (int i = 0; i < 40; ++i) {
        ShopifyProduct p;
        p.id = QString::number(i);
        // Odd numbers are gins and even ones rums, 20 of each.
        p.title = i % 2 ? QStringLiteral("Old Tom GIN %1").arg(i) : QStringLiteral("Rum %1").arg(i);
        products.append(makeProductRecord(p));
    }
    const ProductLinkSearch search(products);
    EXPECT_TRUE(search.search("g").isEmpty());
    EXPECT_EQ(search.search("gin").size(), 20);
    EXPECT_EQ(search.search("GIN"), search.search("gin"));
    EXPECT_EQ(search.search("um").size(), 20);
    EXPECT_EQ(search.search(" ").size(), 0);
    // "Tom " and "Rum " both contain "m ", so all 40 titles match and the cap decides. If the text
    // were trimmed it would be a single letter, which finds nothing, as "g" shows.
    EXPECT_EQ(search.search("m ").size(), 30) << "at most 30, the text untrimmed";

    ShopifyProduct sizes;
    sizes.variants = {ProductVariant{.id = "a", .title = "70cl"}, ProductVariant{.id = "b", .title = "5cl"},
        ProductVariant{.id = "c", .title = "35cl"}};
    // The result holds positions in sizes.variants. 5cl (1) and 35cl (2) both contain the wanted
    // text and keep their stored order, ahead of 70cl (0).
    EXPECT_EQ(linkVariantOrder(sizes, QStringLiteral("5cl")), (QList<qsizetype>{1, 2, 0}))
        << "the 5cl first (35cl holds it too), then the rest in order";
    EXPECT_EQ(linkVariantOrder(sizes, std::nullopt), (QList<qsizetype>{0, 1, 2}));
}

TEST(InvoiceColumnsTest, RolesMoveBetweenColumnsAndBuildTheTemplate)
{
    QMap<int, ColumnRole> roles;
    assignColumnRole(roles, 0, ColumnRole::name);
    assignColumnRole(roles, 1, ColumnRole::price);
    assignColumnRole(roles, 2, ColumnRole::name);
    EXPECT_FALSE(roles.contains(0)) << "the role moved to column 2";
    // Skip removes the column's entry instead of storing a role, which leaves the map without a
    // price column. The missing-role message below depends on that.
    assignColumnRole(roles, 1, ColumnRole::skip);
    EXPECT_EQ(roles, (QMap<int, ColumnRole>{{2, ColumnRole::name}}));

    // Text that is not a number falls back to one header row, while a negative number is raised to
    // 0.
    EXPECT_EQ(readHeaderRows("x"), 1);
    EXPECT_EQ(readHeaderRows(""), 1);
    EXPECT_EQ(readHeaderRows("-2"), 0);
    EXPECT_EQ(readHeaderRows("3"), 3);

    const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
    SupplierParsingTemplate t = buildInvoiceTemplate("s1", {roles, 2, "  ", true, true}, 4, now);
    EXPECT_EQ(t.nameColumn, 2);
    EXPECT_EQ(t.singlesSuffix, std::nullopt) << "an emptied suffix is saved as none";
    EXPECT_EQ(t.mode, TemplateMode::excel);
    EXPECT_EQ(t.successCount, 4);
    EXPECT_EQ(t.firestoreDocId(), "s1");
    EXPECT_EQ(missingRolesMessage(t), "Map a column to Case Price (WSP) before parsing. Each required role must be "
                                      "assigned in the Column roles above.");
    EXPECT_TRUE(missingRolesMessage(buildInvoiceTemplate("s1", {}, 0, now))->startsWith(
        "Map a column to Product Name and Case Price (WSP) before"));

    // Reading a template back is not an exact inverse: the suffix saved as none returns as the
    // default "s", while the roles and header rows return unchanged.
    const std::optional<InvoiceColumnSettings> back = columnSettingsOf(t);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->singlesSuffix, "s") << "the next prefill shows s again";
    EXPECT_EQ(back->roles, roles);
    EXPECT_EQ(back->headerRows, 2);
    t.templateType = SupplierParsingTemplate::kPriceSheet;
    EXPECT_FALSE(columnSettingsOf(t)) << "a price-sheet template gives no prefill";
}

TEST(InvoiceColumnsTest, ProductTitlesAndTheTableOfAiLines)
{
    // A name in capitals is recased, but "Gin 70CL" keeps its own casing. The size is left out
    // when the name already holds it in any case, and a whole strength loses its decimals.
    EXPECT_EQ(buildProductTitle("TANQUERAY GIN", QStringLiteral("70cl"), 40.0), "Tanqueray Gin 70cl 40%");
    EXPECT_EQ(buildProductTitle("Gin 70CL", QStringLiteral("70cl"), std::nullopt), "Gin 70CL");
    EXPECT_TRUE(buildProductTitle("Gin", std::nullopt, 43.5).endsWith(" 43.5%"));

    EXPECT_EQ(qtyCell(2.0), "2");
    EXPECT_EQ(qtyCell(1.5), "1.5");
    EXPECT_EQ(qtyCell(std::nullopt), "");
    const InvoiceExtractLine line{"Gin", std::nullopt, 60, 2, 2.0, QStringLiteral("Singles"), 6, QStringLiteral("70cl"), 40};
    EXPECT_EQ(extractionRows({line}), (QList<QStringList>{{"", "Gin", "2", "60", "6", "70cl", "40"}}));
    EXPECT_EQ(invoiceHintTemplate("s1", std::nullopt), std::nullopt);
    // The suffix keeps this id apart from the plain s1 that buildInvoiceTemplate gives the same
    // supplier, so the hint and the column template are separate documents.
    EXPECT_EQ(invoiceHintTemplate("s1", QStringLiteral("Per case"))->firestoreDocId(), "s1_finvoice");
}
