#include "utils/purchasing/invoice_rows.h"

#include "utils/export_service/xlsx_workbook.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Name, code, quantity, price, pack, size, RRP, total, strength; one header row.
SupplierParsingTemplate invoiceTemplate()
{
    SupplierParsingTemplate t;
    t.supplierId = "s1";
    t.templateType = SupplierParsingTemplate::kInvoice;
    t.nameColumn = 0;
    t.codeColumn = 1;
    t.quantityColumn = 2;
    t.priceColumn = 3;
    t.packSizeColumn = 4;
    t.unitSizeColumn = 5;
    t.rrpColumn = 6;
    t.totalValueColumn = 7;
    t.abvColumn = 8;
    t.singlesSuffix = "s";
    return t;
}

SupplierProduct catalogueRow(const QString& name, const std::optional<QString>& code, double price,
    std::optional<qint64> pack, const std::optional<QString>& size = std::nullopt,
    const std::optional<QString>& variant = std::nullopt)
{
    SupplierProduct row = SupplierProduct::create({"s1", "pl1", name, code, price, pack, size});
    row.shopifyVariantId = variant;
    return row;
}

const QStringList kHeader{"Product", "Code", "Qty", "Price", "Pack", "Size", "RRP", "Total", "ABV"};

InvoiceParseResult parse(const QList<QStringList>& rows, const QList<SupplierProduct>& catalogue = {},
    const InvoiceRowsOptions& options = {}, const QHash<QString, double>& sellPrices = {},
    const SupplierParsingTemplate& t = invoiceTemplate())
{
    return parseInvoiceRows(catalogue, QList<QStringList>{kHeader} + rows, t, sellPrices, options);
}

InvoiceLine only(const InvoiceParseResult& result)
{
    EXPECT_EQ(result.lines.size(), 1);
    return result.lines.value(0);
}

TEST(InvoiceRows, RowsReadSkipOrArePassedOver)
{
    const InvoiceParseResult read = parse({
        {"Kestrel Gin", "KG1", "2", "£1,234.50", "6", "70 CL", "£32.00", "2469.00", "40%"},
        {"", "X", "1", "9.00"},
        {"Priceless", "P1", "1", "12.50 GBP"},
        {"Euro Rum", "", "1", "2,50", "6.0"},
    });
    EXPECT_EQ(read.lineCount, 2);
    EXPECT_EQ(read.skippedCount, 1);
    ASSERT_EQ(read.lines.size(), 2);
    const InvoiceLine& gin = read.lines[0];
    EXPECT_EQ(gin.productName, "Kestrel Gin");
    EXPECT_EQ(gin.supplierCode, "KG1");
    EXPECT_EQ(gin.caseQty, 2);
    EXPECT_FALSE(gin.qtyIsSingles);
    EXPECT_EQ(gin.packSize, 6);
    EXPECT_EQ(gin.unitSize, "70cl");
    EXPECT_EQ(gin.abv, 40.0);
    EXPECT_EQ(gin.invoiceRrp, 32.0);
    EXPECT_EQ(gin.effectiveRrp, 32.0);
    EXPECT_EQ(gin.lineTotal, 2469.0);
    EXPECT_EQ(gin.unitOfIssue, std::nullopt);
    EXPECT_EQ(read.lines[1].supplierCode, std::nullopt);
    EXPECT_EQ(read.lines[1].casePrice, 2.5);
    EXPECT_EQ(read.lines[1].packSize, 6);
    EXPECT_EQ(read.totalValue, 2469.0);
    EXPECT_EQ(parse({{"Gin", "", "1", "9"}}).totalValue, std::nullopt) << "no line has a total";

    SupplierParsingTemplate noHeader = invoiceTemplate();
    noHeader.headerRows = 0;
    EXPECT_EQ(parseInvoiceRows({}, {{"Gin", "", "1", "9"}}, noHeader, {}).lineCount, 1);
    EXPECT_EQ(parseInvoiceRows({}, {{"Gin", "", "1", "9"}}, invoiceTemplate(), {}), InvoiceParseResult());
    SupplierParsingTemplate noPrice = invoiceTemplate();
    noPrice.priceColumn.reset();
    EXPECT_EQ(parse({{"Gin", "", "1", "9"}}, {}, {}, {}, noPrice), InvoiceParseResult());
}

TEST(InvoiceRows, QuantitiesInCasesOrSingles)
{
    const struct {
        const char* qty;
        std::optional<QString> unit;
        bool unitsGiven;
        std::optional<qint64> pack;
        InvoiceQty read;
        bool review;
        std::optional<double> raw;
    } cases[] = {
        {"2s", std::nullopt, false, std::nullopt, {0, true, 2}, false, std::nullopt},
        {"2S", std::nullopt, false, std::nullopt, {0, true, 2}, false, std::nullopt},
        {"1", std::nullopt, false, std::nullopt, {1, false, 0}, false, std::nullopt},
        {"2.0", std::nullopt, false, std::nullopt, {2, false, 0}, false, std::nullopt},
        {"1.5", std::nullopt, false, std::nullopt, {0, false, 0}, true, 1.5},
        {"abc", std::nullopt, false, std::nullopt, {0, false, 0}, true, std::nullopt},
        {"-2", std::nullopt, false, std::nullopt, {0, false, 0}, true, -2},
        {"-2s", std::nullopt, false, std::nullopt, {0, true, 0}, true, std::nullopt},
        {"", std::nullopt, false, std::nullopt, {0, false, 0}, false, std::nullopt},
        {"3", "Case", true, std::nullopt, {3, false, 0}, false, std::nullopt},
        {"3", "Single", true, std::nullopt, {0, true, 3}, false, std::nullopt},
        {"3", "bottle", true, std::nullopt, {0, true, 3}, false, std::nullopt},
        {"0.5", "Cases", true, std::nullopt, {1, false, 0}, true, 0.5},
        {"-2", "Singles", true, std::nullopt, {0, true, 0}, true, -2},
        {"", "Case", true, std::nullopt, {0, false, 0}, true, std::nullopt},
        {"6", std::nullopt, true, std::nullopt, {0, true, 6}, false, std::nullopt},
        {"6", std::nullopt, true, 1, {0, true, 6}, false, std::nullopt},
        {"6", std::nullopt, true, 12, {6, false, 0}, false, std::nullopt},
        {"", std::nullopt, true, 12, {0, false, 0}, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.qty) + " " + c.unit.value_or("-").toStdString() + (c.unitsGiven ? " listed" : ""));
        InvoiceRowsOptions options;
        if (c.unitsGiven)
            options.unitOfIssueByRow = QList<std::optional<QString>>{c.unit};
        const QString pack = c.pack ? QString::number(*c.pack) : QString();
        const InvoiceLine line = only(parse({{"Gin", "", c.qty, "10", pack}}, {}, options));
        EXPECT_EQ((InvoiceQty{line.caseQty, line.qtyIsSingles, line.singlesQty}), c.read);
        EXPECT_EQ(line.qtyNeedsReview, c.review);
        EXPECT_EQ(line.rawQty, c.raw);
        EXPECT_EQ(line.unitOfIssue, c.unit);
    }
}

// A product code or a total read as the quantity: its value far beyond what the line or
// the invoice comes to, or its bottles beyond what a receipt row holds.
TEST(InvoiceRows, AQuantityFarBeyondItsTotalIsAskedForAgainAndHeldAtNothing)
{
    const struct {
        const char* what;
        QStringList row; // name, code, qty, price, pack, size, RRP, total
        std::optional<QString> unit;
        std::optional<double> invoiceTotal;
        bool review;
    } cases[] = {
        {"48,213 cases of £23 on a £165.60 invoice", {"Gin", "48213", "48213", "23.00", "6"}, "Cases", 165.60, true},
        {"2 cases of £23 on that invoice", {"Gin", "48213", "2", "23.00", "6"}, "Cases", 165.60, false},
        {"worth just twice the invoice", {"Gin", "", "12", "23.00", "6"}, "Cases", 138.00, false},
        {"12 cases against the line's own £23 total", {"Gin", "", "12", "23.00", "6", "", "", "23.00"}, std::nullopt,
            std::nullopt, true},
        {"the line's own total wins over the invoice's", {"Gin", "", "12", "23.00", "6", "", "", "276.00"}, std::nullopt,
            10.0, false},
        {"no total to compare, 120,000 bottles", {"Gin", "", "20000", "1.00", "6"}, std::nullopt, std::nullopt, true},
        {"no total to compare, 99,996 bottles", {"Gin", "", "16666", "1.00", "6"}, std::nullopt, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        InvoiceRowsOptions options;
        if (c.unit)
            options.unitOfIssueByRow = QList<std::optional<QString>>{c.unit};
        options.invoiceTotal = c.invoiceTotal;
        const InvoiceLine line = only(parse({c.row}, {}, options));
        EXPECT_EQ(line.qtyNeedsReview, c.review);
        if (c.review) {
            EXPECT_EQ(line.rawQty, c.row[2].toDouble()) << "the number read is kept for the question";
            EXPECT_EQ(line.totalBottlesReceived(), 0) << "nothing is received until it is confirmed";
        } else {
            EXPECT_EQ(line.caseQty, c.row[2].toLongLong());
        }
    }
}

TEST(InvoiceRows, ANegativePriceIsFlaggedAndMovesNoCostOrPrice)
{
    const SupplierProduct gin = catalogueRow("Kestrel Gin", QString("KG1"), 54, 6, QString("70cl"), QString("v1"));
    const InvoiceLine line = only(parse({{"Kestrel Gin", "KG1", "1", "-54.00", "6"}}, {gin}, {}, {{"v1", 15.0}}));
    EXPECT_EQ(line.casePrice, -54.0);
    EXPECT_TRUE(line.costChangeFlagged);
    EXPECT_FALSE(line.updateCostPrice);
    EXPECT_FALSE(line.updateSellPrice);
    EXPECT_FALSE(only(parse({{"Kestrel Gin", "KG1", "1", "60.00", "6"}}, {gin}, {}, {{"v1", 15.0}})).costChangeFlagged);
}

TEST(InvoiceRows, QuantityReaders)
{
    EXPECT_EQ(decodeInvoiceQty("", "s"), InvoiceQty());
    EXPECT_EQ(decodeInvoiceQty(" 4 s ", "s"), (InvoiceQty{0, true, 4}));
    EXPECT_EQ(decodeInvoiceQty("4btl", "BTL"), (InvoiceQty{0, true, 4}));
    EXPECT_EQ(decodeInvoiceQty("xs", "s"), (InvoiceQty{0, true, 0}));
    EXPECT_EQ(decodeInvoiceQty("4s", std::nullopt), InvoiceQty()) << "no suffix: 4s is no number";
    EXPECT_EQ(decodeInvoiceQty("4", ""), (InvoiceQty{4, false, 0})) << "an empty suffix is none";
    EXPECT_EQ(classifyInvoiceQty(" 12 "), (QtyClassification{false, 12, 12}));
    EXPECT_EQ(classifyInvoiceQty("2.5"), (QtyClassification{true, 2.5, 3}));
    EXPECT_EQ(classifyInvoiceQty("0"), (QtyClassification{true, 0, 0}));
    EXPECT_EQ(classifyInvoiceQty("-1.5"), (QtyClassification{true, -1.5, 0}));
    EXPECT_EQ(classifyInvoiceQty("two"), (QtyClassification{true, std::nullopt, 0}));
}

TEST(InvoiceRows, SizesFromTheNameWhenAsked)
{
    SupplierParsingTemplate fromName = invoiceTemplate();
    fromName.extractPackFromName = true;
    fromName.unitSizeColumn.reset();
    const InvoiceLine gin = only(parse({{"Kestrel Gin 6 x 70CL", "", "1", "90"}}, {}, {}, {}, fromName));
    EXPECT_EQ(gin.packSize, 6);
    EXPECT_EQ(gin.unitSize, "70cl");
    const InvoiceLine vodka = only(parse({{"Vodka 12 x 1 litre", "", "1", "90", "24"}}, {}, {}, {}, fromName));
    EXPECT_EQ(vodka.packSize, 24) << "the pack column comes first";
    EXPECT_EQ(vodka.unitSize, "100cl");
    fromName.unitSizeColumn = 5;
    EXPECT_EQ(only(parse({{"Gin 6 x 70cl", "", "1", "90", "", ""}}, {}, {}, {}, fromName)).unitSize, std::nullopt)
        << "with a size column the name is not consulted for the size";
    EXPECT_EQ(only(parse({{"Gin 6 x 70cl", "", "1", "90"}})).packSize, std::nullopt) << "not asked";
}

TEST(InvoiceRows, MatchesByCodeThenNameThenTheMatcher)
{
    const QList<SupplierProduct> catalogue{
        catalogueRow("Kestrel Gin", "KG1", 90, 6, "70cl"),
        catalogueRow("Harrier Rum", "HR1", 80, 6, "70cl"),
        catalogueRow("Islay Malt", "IM70", 240, 6, "70cl"),
        catalogueRow("Islay Malt", "IM5", 48, 12, "5 cl"),
    };
    QList<std::pair<QString, std::optional<QString>>> asked;
    InvoiceRowsOptions options;
    options.catalogueMatcher = [&](const QString& name, const std::optional<QString>& size) -> std::optional<SupplierProduct> {
        asked.append({name, size});
        return name == "Gin of the House" ? std::optional(catalogue[0]) : std::nullopt;
    };
    const InvoiceParseResult read = parse(
        {
            {"Harrier Rum", "KG1", "1", "90"},
            {"Harrier Rum", "NOPE", "1", "80"},
            {"Islay Malt", "", "1", "48", "", "5cl"},
            {"islay malt", "", "1", "240", "", "70 CL"},
            {"Islay Malt", "", "1", "240"},
            {"Islay Malt", "", "1", "240", "", "35cl"},
            {"KESTREL GIN", "", "1", "90", "", "1l"},
            {"Gin of the House", "", "1", "90", "", "70cl"},
        },
        catalogue, options);
    ASSERT_EQ(read.lines.size(), 8);
    const auto idOf = [&](int i) { return read.lines[i].catalogueMatch ? read.lines[i].catalogueMatch->id : QString("none"); };
    EXPECT_EQ(idOf(0), catalogue[0].id) << "the code wins over another row's name";
    EXPECT_EQ(idOf(1), catalogue[1].id) << "an unknown code falls back to the name";
    EXPECT_EQ(idOf(2), catalogue[3].id) << "a name in two sizes finds the line's";
    EXPECT_EQ(idOf(3), catalogue[2].id);
    EXPECT_EQ(idOf(4), "none") << "no size: the matcher decides";
    EXPECT_EQ(idOf(5), "none") << "another size: the matcher decides";
    EXPECT_EQ(idOf(6), catalogue[0].id) << "the only row of a name, whatever the size";
    EXPECT_EQ(idOf(7), catalogue[0].id);
    EXPECT_EQ(asked, (QList<std::pair<QString, std::optional<QString>>>{
                         {"Islay Malt", std::nullopt}, {"Islay Malt", "35cl"}, {"Gin of the House", "70cl"}}));
}

TEST(InvoiceRows, CostsComparedPerCase)
{
    const QString variant = "gid://shopify/ProductVariant/7";
    const struct {
        const char* name;
        const char* price;
        std::optional<double> sellPrice;
        std::optional<double> variantCost;
        bool changed;
        bool flagged;
        std::optional<double> proposed;
    } cases[] = {
        {"the same cost within a tenth of a penny", "60.0004", 30, std::nullopt, false, false, std::nullopt},
        {"a penny less is a change", "59.99", std::nullopt, std::nullopt, true, false, std::nullopt},
        {"a rise keeps the margin", "66.00", 30, std::nullopt, true, false, 66.0 / 6 * 1.2 / 0.4},
        {"more than half again is flagged", "100.00", 30, std::nullopt, true, true, 100.0 / 6 * 1.2 / 0.4},
        {"less than half is flagged", "29.00", 30, std::nullopt, true, true, 29.0 / 6 * 1.2 / 0.4},
        {"the variant's cost is the reference", "60.00", 30, 9, true, false, 10 * 1.2 / (1 - (25 - 9) / 25.0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceRowsOptions options;
        if (c.variantCost)
            options.variantCosts.insert(variant, *c.variantCost);
        QHash<QString, double> sellPrices;
        if (c.sellPrice)
            sellPrices.insert(variant, *c.sellPrice);
        const InvoiceLine line = only(parse({{"Gin", "G1", "1", c.price, "12"}},
            {catalogueRow("Gin", "G1", 60, 6, "70cl", variant)}, options, sellPrices));
        EXPECT_EQ(line.referenceCaseCost, c.variantCost ? *c.variantCost * 6 : 60.0) << "the match's pack of 6 over 12";
        EXPECT_EQ(line.packSize, 12);
        EXPECT_EQ(line.invoicePerBottleCost, std::nullopt);
        EXPECT_EQ(line.referencePerBottleCost, std::nullopt);
        EXPECT_EQ(line.costChangeFlagged, c.flagged);
        EXPECT_EQ(line.updateCostPrice, c.changed && !c.flagged);
        EXPECT_EQ(line.updateSellPrice, c.changed && !c.flagged && c.proposed.has_value());
        ASSERT_EQ(line.proposedSellPrice.has_value(), c.proposed.has_value());
        if (c.proposed) {
            EXPECT_NEAR(*line.proposedSellPrice, *c.proposed, 1e-9);
        }
        EXPECT_TRUE(line.receiveStock);
        EXPECT_EQ(line.currentSellPrice, c.sellPrice);
    }
}

TEST(InvoiceRows, CostsComparedPerBottleForRowsWithAUnitOfIssue)
{
    const QString variant = "gid://shopify/ProductVariant/9";
    const struct {
        const char* name;
        const char* unit;
        const char* price;
        std::optional<qint64> matchPack;
        double referencePrice;
        double sellPrice;
        std::optional<double> invoiceBottle;
        std::optional<double> referenceBottle;
        bool flagged;
        std::optional<double> proposed;
    } cases[] = {
        {"36.00 at 20.00 a bottle, now 21.00", "Single", "21.00", 6, 120, 36, 21, 20, false, 37.8},
        {"20.00 against 12.00 is a jump", "Single", "20.00", 6, 72, 36, 20, 12, true, 20 * 1.2 / (1 - 18.0 / 30)},
        {"a case over the match's pack", "Case", "126.00", 6, 120, 36, 21, 20, false, 37.8},
        {"a case of a pack not known anywhere", "Cases", "25.00", std::nullopt, 20, 36, 25, 20, true, 25 * 1.2 / (1 - 10.0 / 30)},
        {"a price below the cost keeps 30 %", "Single", "21.00", 6, 120, 18, 21, 20, false, 21 * 1.2 / 0.7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceRowsOptions options;
        options.unitOfIssueByRow = QList<std::optional<QString>>{QString::fromUtf8(c.unit)};
        const InvoiceLine line = only(parse({{"Gin", "G1", "1", c.price}},
            {catalogueRow("Gin", "G1", c.referencePrice, c.matchPack, "70cl", variant)}, options, {{variant, c.sellPrice}}));
        EXPECT_EQ(line.invoicePerBottleCost, c.invoiceBottle);
        EXPECT_EQ(line.referencePerBottleCost, c.referenceBottle);
        EXPECT_EQ(line.costChangeFlagged, c.flagged);
        ASSERT_TRUE(line.proposedSellPrice);
        EXPECT_NEAR(*line.proposedSellPrice, *c.proposed, 1e-9);
        EXPECT_EQ(line.updateCostPrice, !c.flagged);
        EXPECT_EQ(line.updateSellPrice, !c.flagged);
    }
}

TEST(InvoiceRows, RrpAndStockChoices)
{
    SupplierProduct mapped = catalogueRow("Gin", "G1", 60, 6, "70cl", "gid://shopify/ProductVariant/1");
    mapped.rrp = 30;
    const InvoiceLine fromMatch = only(parse({{"Gin", "G1", "1", "66"}}, {mapped}, {}, {{*mapped.shopifyVariantId, 31}}));
    EXPECT_EQ(fromMatch.effectiveRrp, 30.0);
    EXPECT_TRUE(fromMatch.sellPriceExceedsRrp);
    EXPECT_TRUE(fromMatch.proposedExceedsRrp);
    const InvoiceLine ownRrp = only(parse({{"Gin", "G1", "1", "66", "", "", "40"}}, {mapped}, {}, {{*mapped.shopifyVariantId, 31}}));
    EXPECT_EQ(ownRrp.effectiveRrp, 40.0);
    EXPECT_FALSE(ownRrp.sellPriceExceedsRrp);
    EXPECT_FALSE(ownRrp.proposedExceedsRrp);

    const InvoiceLine notStocked = only(parse({{"Gin", "G1", "1", "66"}}, {catalogueRow("Gin", "G1", 60, 6)}));
    EXPECT_FALSE(notStocked.receiveStock);
    EXPECT_EQ(notStocked.currentSellPrice, std::nullopt);
    EXPECT_TRUE(notStocked.updateCostPrice);
    EXPECT_FALSE(notStocked.updateSellPrice) << "no selling price, no proposal";
    const InvoiceLine unmatched = only(parse({{"Gin", "G1", "1", "66"}}));
    EXPECT_EQ(unmatched, (InvoiceLine{.productName = "Gin", .supplierCode = "G1", .casePrice = 66, .caseQty = 1}));
}

TEST(InvoiceRows, ProposeSellPrice)
{
    EXPECT_DOUBLE_EQ(proposeSellPrice(6, 30.00, 60.00, 63.00), 30.50);
    EXPECT_DOUBLE_EQ(proposeSellPrice(0, 30.00, 60.00, 63.00), 30.00);
    EXPECT_DOUBLE_EQ(proposeSellPrice(4, 10.00, 0, 0.02), 10.01) << "half a penny rounds up";
}

TEST(InvoiceRows, CsvAndWorkbookFiles)
{
    const InvoiceParseResult csv = parseInvoiceCsvBytes(
        "Product,Code,Qty,Price\r\nCr\xe8me,C1,2,\xa3""9.50\r\n", {}, invoiceTemplate(), {});
    ASSERT_EQ(csv.lines.size(), 1);
    EXPECT_EQ(csv.lines[0].productName, QStringLiteral("Crème"));
    EXPECT_EQ(csv.lines[0].casePrice, 9.5);

    const QByteArray emptyFirst = xlsxBytes({{"Blank", {}}, {"Lines", {{XlsxCell::text("h")}, {XlsxCell::text("Gin"),
        XlsxCell{}, XlsxCell::number(1), XlsxCell::number(9)}}}});
    EXPECT_EQ(parseInvoiceExcelBytes(emptyFirst, {}, invoiceTemplate(), {}), InvoiceParseResult());
    const QByteArray lines = xlsxBytes({{"Lines", {{XlsxCell::text("h")}, {XlsxCell::text("Gin"), XlsxCell{},
        XlsxCell::number(2), XlsxCell::number(9.25)}}}});
    const InvoiceParseResult sheet = parseInvoiceExcelBytes(lines, {}, invoiceTemplate(), {});
    ASSERT_EQ(sheet.lines.size(), 1);
    EXPECT_EQ(sheet.lines[0].caseQty, 2);
    EXPECT_EQ(sheet.lines[0].casePrice, 9.25);
}

} // namespace
