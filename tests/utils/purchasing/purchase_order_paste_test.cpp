/*
 * Checks the path from pasted supplier text to purchase order lines, one stage at a time. Text is
 * split into rows of cells, column roles are turned into a parsing template and back, and the
 * template then drives the parse against a small catalogue. The parse result carries lines,
 * skipped-row messages and a count of quantities forced to 1, which the last test turns into the
 * user's report. The tests share one constant catalogue and a helper that builds templates, so
 * their expected figures depend on both.
 */
#include "utils/purchasing/purchase_order_paste.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

SupplierProduct pastedCatalogueRow(const QString& name, const std::optional<QString>& code, double price,
    std::optional<qint64> pack, const std::optional<QString>& variant)
{
    // The row starts unlinked, and both shop ids are set together from the same number or not at
    // all. The tests rely on this to tell a linked match from one that is only in the catalogue.
    SupplierProduct row = SupplierProduct::create({"s1", "pl1", name, code, price, pack, std::nullopt});
    if (variant) {
        row.shopifyProductId = "gid://shopify/Product/" + *variant;
        row.shopifyVariantId = "gid://shopify/ProductVariant/" + *variant;
    }
    return row;
}

// Code, name, quantity and price in that order, with the header rows given.
SupplierParsingTemplate pasteColumns(qint64 headerRows = 0, bool priced = true)
{
    PasteColumnRoles roles;
    roles.set(0, PasteColumnRole::code);
    roles.set(1, PasteColumnRole::name);
    roles.set(2, PasteColumnRole::qty);
    // Without this role the template has no price column, which is a different case from a price
    // column whose cells are blank.
    if (priced)
        roles.set(3, PasteColumnRole::price);
    return pasteTemplate("s1", roles, headerRows);
}

// Each row covers one way to match: by code with a pack of 6, by name alone with no code, price or
// pack, and a row with no shop link.
const QList<SupplierProduct> kPastedCatalogue{
    pastedCatalogueRow("Hedgerow Gin", QStringLiteral("AB12"), 54, 6, QStringLiteral("1")),
    pastedCatalogueRow("Dark Rum", std::nullopt, 0, std::nullopt, QStringLiteral("2")),
    pastedCatalogueRow("Unlinked Malt", QStringLiteral("UM1"), 90, 6, std::nullopt),
};

} // namespace

TEST(PastedOrderText, SplitsAtTabsElseReadsCsv)
{
    // The separator is chosen row by row: the first line has tabs, so the comma in "Gin, London
    // Dry" stays in its cell, while the last has none and splits at commas outside quotes. Blank
    // and whitespace-only lines give no row.
    EXPECT_EQ(splitPastedRows("AB12\tGin, London Dry\t2\t30.00\r\n\n   \r\n\"Glen X, 12yo\",2,30.00\r\n\r\n"),
        (QList<QStringList>{{"AB12", "Gin, London Dry", "2", "30.00"}, {"Glen X, 12yo", "2", "30.00"}}));
    // Cells are trimmed, and a quote that doesn't open its cell is an ordinary character.
    EXPECT_EQ(splitPastedRows(" a , b ,c\nsay \"hi\",x"), (QList<QStringList>{{"a", "b", "c"}, {"say \"hi\"", "x"}}));
    EXPECT_EQ(splitPastedRows("\"never closed, 2\n"), (QList<QStringList>{{"\"never closed", "2"}}));
    EXPECT_EQ(splitPastedRows("\"never closed, 2\nRum,3"), (QList<QStringList>{{"\"never closed", "2"}, {"Rum", "3"}}))
        << "a quote never closed keeps to its line";
    // A quoted cell may span lines: its CRLF becomes a single \n and a doubled quote becomes one
    // quote.
    EXPECT_EQ(splitPastedRows("\"Glen X\r\n12yo, \"\"cask\"\"\",2,30.00\r\nRum,1,9"),
        (QList<QStringList>{{"Glen X\n12yo, \"cask\"", "2", "30.00"}, {"Rum", "1", "9"}}))
        << "a line end inside a quoted cell keeps the row whole";
    EXPECT_EQ(splitPastedRows("AB12\t\"Gin\nLondon Dry\"\t2\nCD34\tRum\t1"),
        (QList<QStringList>{{"AB12", "Gin\nLondon Dry", "2"}, {"CD34", "Rum", "1"}}))
        << "a spreadsheet's quoted cell across lines";
    EXPECT_TRUE(splitPastedRows("\n \r\n\t\n").isEmpty());
    // The width is that of the longest row, so ragged rows are allowed.
    EXPECT_EQ(pastedColumnCount({{"a"}, {"a", "b", "c"}, {}}), 3);
    EXPECT_EQ(pastedColumnCount({}), 0);
}

TEST(PastedOrderColumns, EachRoleOnOneColumnAndTheTemplateWithinTheWidth)
{
    // A role sits on one column at a time: giving name to column 2 takes it off column 0, and
    // setting column 2 to skip leaves name without a column.
    PasteColumnRoles roles;
    roles.set(0, PasteColumnRole::name);
    roles.set(2, PasteColumnRole::name);
    EXPECT_EQ(roles.roleOf(0), PasteColumnRole::skip);
    EXPECT_EQ(roles.columnOf(PasteColumnRole::name), 2);
    roles.set(2, PasteColumnRole::skip);
    EXPECT_FALSE(roles.columnOf(PasteColumnRole::name));

    // The remembered template may come from a wider paste. Against a width of 3 only columns 0 to
    // 2 are kept, so the price at 5 loses its role instead of pointing past the row.
    SupplierParsingTemplate remembered = pasteColumns(1);
    remembered.priceColumn = 5;
    const PasteColumnRoles narrow = PasteColumnRoles::fromTemplate(remembered, 3);
    EXPECT_EQ(narrow.roleOf(0), PasteColumnRole::code);
    EXPECT_EQ(narrow.roleOf(1), PasteColumnRole::name);
    EXPECT_EQ(narrow.roleOf(2), PasteColumnRole::qty);
    EXPECT_FALSE(narrow.columnOf(PasteColumnRole::price)) << "column 5 lies beyond a table of 3";
    // Code and name now both claim column 1, which can hold one role, and name is the one that
    // stays.
    remembered.codeColumn = 1;
    EXPECT_EQ(PasteColumnRoles::fromTemplate(remembered, 3).roleOf(1), PasteColumnRole::name) << "the later one wins";

    const SupplierParsingTemplate made = pasteTemplate("s9", narrow, 2);
    EXPECT_EQ(made.templateType, SupplierParsingTemplate::kPurchaseOrder);
    EXPECT_EQ(made.firestoreDocId(), "s9_po");
    EXPECT_EQ(made.mode, TemplateMode::csv);
    EXPECT_EQ(made.headerRows, 2);
    EXPECT_EQ(made.codeColumn, 0);
    EXPECT_EQ(made.nameColumn, 1);
    EXPECT_EQ(made.quantityColumn, 2);
    EXPECT_FALSE(made.priceColumn);
    EXPECT_FALSE(made.extractPackFromName);
}

TEST(PastedOrderLines, MatchedRowsComeFromTheCatalogueAndOthersAsPasted)
{
    // Row numbers in messages are 1-based and count the heading, so "X1" at index 5 is reported as
    // row 6. The row with neither code nor name yields no line and no message.
    const QList<QStringList> table{{"Code", "Product", "Qty", "Price"}, {"ab12", "Gin typed anyhow", "2.0", "1.00"},
        {"", "dark rum", "3", "£1,250.00"}, {"ZZ9", "Mystery Malt", "12 cs", "£1,250.00"}, {"", "Unlinked Malt", "", ""},
        {"X1", "Dropped", "1", "n/a"}, {"", "", "4", "5"}, {"X2", "Darc Rum", "1.5", "7.5"}, {"X3", "Comma Gin", "1", "12,50"}};
    const PastedPurchaseOrder read = parsePastedPurchaseOrder(kPastedCatalogue, false, table, pasteColumns(1));
    ASSERT_EQ(read.lines.size(), 5);
    EXPECT_EQ(read.skippedRows,
        (QStringList{"Row 6: \"n/a\" is not an amount.",
            "Row 9: \"12,50\" is not an amount: a comma may only separate thousands, in groups of three before the point "
            "(1,250.00)."}))
        << "n/a drops the row, and a decimal comma is never read as a price";
    // Only whole numbers are taken as quantities: "2.0" reads as 2, while the other three cells
    // fall back to 1 and are counted.
    EXPECT_EQ(read.quantitiesSetToOne, 3) << "12 cs, nothing and 1.5";

    // The code matches whatever its case, and then the catalogue's name, price and pack replace
    // the pasted ones: 54 stands, not the pasted 1.00.
    const PastedPoLine& gin = read.lines[0];
    EXPECT_TRUE(gin.matched);
    EXPECT_EQ(gin.line.productName, "Hedgerow Gin");
    EXPECT_EQ(gin.line.casesOrdered, 2);
    EXPECT_DOUBLE_EQ(gin.line.unitPrice, 54);
    EXPECT_EQ(gin.line.packSize, 6);
    EXPECT_EQ(gin.line.shopifyVariantId, "gid://shopify/ProductVariant/1");

    const PastedPoLine& rum = read.lines[1];
    EXPECT_TRUE(rum.matched);
    EXPECT_EQ(rum.line.packSize, 6) << "a case of a pack-less row counts 6";

    // With no match the line is built from the pasted cells: the pound sign and thousands comma
    // are stripped to give 1250, and the pack is 1 because nothing states one.
    const PastedPoLine& malt = read.lines[2];
    EXPECT_FALSE(malt.matched);
    EXPECT_EQ(malt.line.productName, "Mystery Malt");
    EXPECT_EQ(malt.line.supplierCode, "ZZ9");
    EXPECT_EQ(malt.line.casesOrdered, 1);
    EXPECT_DOUBLE_EQ(malt.line.unitPrice, 1250);
    EXPECT_EQ(malt.line.packSize, 1);
    EXPECT_TRUE(malt.line.isOffCatalogue());
    EXPECT_FALSE(malt.line.supplierProductId);

    // A blank price doesn't drop the row as "n/a" does. The match is by name, but the catalogue
    // row has no variant, so the line still counts as off catalogue.
    const PastedPoLine& unlinked = read.lines[3];
    EXPECT_TRUE(unlinked.matched);
    EXPECT_TRUE(unlinked.line.isOffCatalogue()) << "matched but not linked: amber";

    const PastedPoLine& near = read.lines[4];
    EXPECT_FALSE(near.matched) << "one letter apart is no match";
    EXPECT_EQ(near.line.supplierCode, "X2");
    EXPECT_DOUBLE_EQ(near.line.unitPrice, 7.5);

    // Ordering by the bottle divides the case price by the pack, 54 / 6 = 9, and makes the pack 1
    // so that the quantity counts bottles.
    const PastedPurchaseOrder byBottle = parsePastedPurchaseOrder(kPastedCatalogue, true, table, pasteColumns(1));
    EXPECT_DOUBLE_EQ(byBottle.lines[0].line.unitPrice, 9);
    EXPECT_EQ(byBottle.lines[0].line.packSize, 1);
}

TEST(PastedOrderLines, WithoutAPriceColumnEveryNamedRowIsALineAtNothing)
{
    // The last row is shorter than the template expects; its missing quantity cell reads as 1
    // rather than failing.
    const QList<QStringList> table{{"Code", "Product", "Qty"}, {"", "Mystery Malt", "2"}, {"", "Other Malt"}};
    const PastedPurchaseOrder headed = parsePastedPurchaseOrder(kPastedCatalogue, false, table, pasteColumns(0, false));
    ASSERT_EQ(headed.lines.size(), 3) << "the heading row is a line unless skipped";
    EXPECT_EQ(headed.lines[0].line.productName, "Product");
    EXPECT_DOUBLE_EQ(headed.lines[1].line.unitPrice, 0);
    EXPECT_EQ(headed.lines[2].line.casesOrdered, 1);
    EXPECT_EQ(parsePastedPurchaseOrder(kPastedCatalogue, false, table, pasteColumns(1, false)).lines.size(), 2);

    // A name column is required: with codes alone no row becomes a line, not even the one holding
    // "Code".
    PasteColumnRoles nameless;
    nameless.set(0, PasteColumnRole::code);
    EXPECT_TRUE(parsePastedPurchaseOrder(kPastedCatalogue, false, table, pasteTemplate("s1", nameless, 0)).lines.isEmpty());
    EXPECT_TRUE(parsePastedPurchaseOrder(kPastedCatalogue, false, {}, pasteColumns()).lines.isEmpty());

    // The count covers cells that could not be read, so it stays 0 when no quantity column was
    // mapped.
    PasteColumnRoles nameOnly;
    nameOnly.set(1, PasteColumnRole::name);
    EXPECT_EQ(parsePastedPurchaseOrder(kPastedCatalogue, false, table, pasteTemplate("s1", nameOnly, 1)).quantitiesSetToOne,
        0)
        << "without a quantity column every line is 1 as asked";
}

TEST(PastedOrderLines, TheReportSaysWhatWasAddedSkippedAndSetToOne)
{
    // Builds a result with the matched lines first and the ones to review after them; the report
    // needs only the flags, so the order lines are left empty.
    const auto lines = [](int matched, int review) {
        PastedPurchaseOrder read;
        for (int i = 0; i < matched + review; ++i)
            read.lines.append({SupplierOrderLine{}, i < matched});
        return read;
    };
    // The review count and the amber hint appear only when something needs review, and "line"
    // follows the count.
    EXPECT_EQ(pastedOrderReport(lines(3, 2)), "Added 5 lines (3 matched, 2 to review). Tap the amber lines to check them.");
    EXPECT_EQ(pastedOrderReport(lines(1, 0)), "Added 1 line (1 matched).");
    EXPECT_EQ(pastedOrderReport(lines(0, 0)), "No lines could be read — check the mapping.");
    // Extra sentences follow the summary in a fixed order, skipped rows and then quantities, with
    // each row's own message on a new line below.
    PastedPurchaseOrder more = lines(2, 0);
    more.skippedRows = {"Row 2: \"x\" is not an amount.", "Row 4: \"y\" is not an amount."};
    more.quantitiesSetToOne = 1;
    EXPECT_EQ(pastedOrderReport(more),
        "Added 2 lines (2 matched). 2 rows skipped (no readable price), 1 quantity set to 1.\n"
        "Row 2: \"x\" is not an amount.\nRow 4: \"y\" is not an amount.");
    PastedPurchaseOrder none = lines(0, 0);
    none.skippedRows = {"Row 2: \"x\" is not an amount."};
    EXPECT_EQ(pastedOrderReport(none),
        "No lines could be read — check the mapping. 1 row skipped (no readable price).\nRow 2: \"x\" is not an amount.");
}
