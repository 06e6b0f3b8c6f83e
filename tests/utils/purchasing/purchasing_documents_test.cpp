/*
 * Builds reorder and order workbooks and the supplier order PDF, then reads them back through test
 * readers, so the checks cover what a recipient would open rather than the builder's internal
 * state. An order is first turned into reorder rows, which lets both workbooks share one layout.
 * The PDF is produced asynchronously and has to be awaited before it is rendered to text and
 * pages.
 */
#include "utils/purchasing/purchasing_documents.h"

#include "support/pdf_pages.h"
#include "support/wait.h"
#include "support/xlsx_sheets.h"

#include <gtest/gtest.h>

using namespace ravelin;
using Kind = test::ReadCell::Kind;

namespace {

// Day and month are both 3, so this date can't show which comes first; the order tests use 1
// February for that.
const QDateTime kDate(QDate(2025, 3, 3), QTime(11, 0));

TEST(ReorderExcel, SheetsTypedCellsHeadingsAndTotal)
{
    Supplier supplier;
    supplier.name = QStringLiteral("Oak Cellars");
    // The figures in each row are stock, minimum, quantity and unit price, in that order. The
    // second name begins with "=" to exercise the text handling of cells.
    const QList<ReorderRow> rows{{"Kestrel Gin", "KG70", 4, 6, 3, 42.5}, {"=SUM(A1)", "", 0, 0, 2, 10.25}};

    const QList<test::ReadSheet> sheets = test::readXlsx(buildReorderExcel(kDate, rows, supplier));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].name, "Reorder");
    EXPECT_EQ(sheets[1].name, "Info");
    const test::ReadSheet& reorder = sheets[0];
    const QStringList headings{"#", "Product", "SKU", "Current Stock", "Min Stock", "Reorder Qty", "Unit Price (£)",
        "Line Cost (£)"};
    // The column letter is counted up from A, so index 0 is A1 and index 7 is H1. This holds only
    // while there are at most 26 headings.
    for (int c = 0; c < headings.size(); ++c) {
        const test::ReadCell cell = reorder.at(QChar(u'A' + c) + QStringLiteral("1"));
        EXPECT_EQ(cell.text, headings[c]);
        EXPECT_TRUE(cell.bold) << headings[c].toStdString();
        EXPECT_EQ(cell.fill, "FF2D6A4F") << headings[c].toStdString();
    }
    EXPECT_EQ(reorder.at("A2").kind, Kind::number);
    EXPECT_EQ(reorder.at("A2").number, 1);
    EXPECT_EQ(reorder.at("B2").text, "Kestrel Gin");
    EXPECT_EQ(reorder.at("D2").number, 4);
    EXPECT_EQ(reorder.at("F2").number, 3);
    EXPECT_EQ(reorder.at("G2").number, 42.5);
    // Line costs are quantity times unit price: 3 × 42.50 = 127.50 and 2 × 10.25 = 20.50, which
    // add up to the 148.00 expected in the total row.
    EXPECT_EQ(reorder.at("H2").number, 127.5) << "3 cases at 42.50";
    // The cell's kind is checked as well as its text, because a spreadsheet would calculate a
    // formula cell instead of showing the product's name.
    EXPECT_EQ(reorder.at("B3").kind, Kind::text) << "a product that looks like a formula stays text";
    EXPECT_EQ(reorder.at("B3").text, "=SUM(A1)");
    EXPECT_EQ(reorder.at("G4").text, "Total");
    EXPECT_FALSE(reorder.at("G4").bold);
    EXPECT_EQ(reorder.at("H4").number, 148.0);
    EXPECT_TRUE(reorder.at("H4").bold);
    EXPECT_EQ(sheets[1].at("A1").text, "Supplier");
    EXPECT_EQ(sheets[1].at("B1").text, "Oak Cellars");
    EXPECT_EQ(sheets[1].at("A2").text, "Date");
    EXPECT_EQ(sheets[1].at("B2").text, "03/03/2025");
}

TEST(ReorderExcel, EmptyListHasTheTotalRowUnderTheHeadingsAndNoSupplierIsAllSuppliers)
{
    // With no rows the total moves up to row 2 and is still a numeric 0, not a blank or a text
    // cell.
    const QList<test::ReadSheet> sheets = test::readXlsx(buildReorderExcel(kDate, {}, std::nullopt));
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].at("G2").text, "Total");
    EXPECT_EQ(sheets[0].at("H2").kind, Kind::number);
    EXPECT_EQ(sheets[0].at("H2").number, 0);
    EXPECT_EQ(sheets[1].at("B1").text, "All Suppliers");
}

TEST(OrderExcel, TheOrderInTheReorderLayoutWithoutStockFigures)
{
    SupplierOrder order;
    order.id = QStringLiteral("abcdef123456");
    order.createdAt = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
    // The first line has a variant title and a code, the second neither. The title is joined to
    // the name with a dash, a missing code becomes an empty string, and stock and minimum are 0
    // because an order doesn't carry them.
    order.lines = {{std::nullopt, "v1", "Gin", "70cl", "G1", 2, 120.5, 6},
        {std::nullopt, "", "Free text", std::nullopt, std::nullopt, 3, 9.99, 1}};
    const QList<ReorderRow> rows{{QStringLiteral("Gin \u2014 70cl"), "G1", 0, 0, 2, 120.5}, {"Free text", "", 0, 0, 3, 9.99}};
    EXPECT_EQ(reorderRowsOf(order), rows);
    // The date on the Info sheet is the order's creation date, written day first.
    const QList<test::ReadSheet> sheets = test::readXlsx(buildOrderExcel(order, std::nullopt));
    EXPECT_EQ(sheets[0].at("D2").number, 0);
    EXPECT_EQ(sheets[0].at("E3").number, 0);
    EXPECT_EQ(sheets[1].at("B2").text, "01/02/2025");
}

// A sent order of a supplier with an orders e-mail, read back from its PDF.
TEST(OrderPdf, HeadingLinesTotalAndNotesOnEveryPage)
{
    Supplier supplier;
    supplier.name = QStringLiteral("Speyside Traders");
    SupplierContact orders;
    orders.email = QStringLiteral("orders@speyside.example");
    supplier.ordersContact = orders;
    SupplierOrder order;
    order.id = QStringLiteral("abcdef123456");
    order.supplierId = QStringLiteral("s1");
    order.createdAt = QDateTime(QDate(2025, 2, 1), QTime(9, 0));
    order.notes = QStringLiteral("Deliver Tuesday");
    order.lines = {{std::nullopt, "v1", "Gin", std::nullopt, "G1", 3, 120.0, 12},
        {std::nullopt, "", "Rum", std::nullopt, std::nullopt, 5, 19.5, 1}};
    const OrderSender shop{QStringLiteral("Kestrel Spirits"), QStringLiteral("4 Mill Lane\nHexham NE46 1AA")};
    const test::RenderedPdf draft = test::renderPdf(test::await(buildSupplierOrderPdf(order, supplier, shop)));
    // The reference is the first eight characters of the id in capitals. A pack of 12 is priced
    // per case, 3 × £120.00 = £360.00, while a pack of 1 reads as singles priced per bottle, 5 ×
    // £19.50 = £97.50; together they make £457.50.
    for (const char* text : {"Purchase Order", "Kestrel Spirits", "4 Mill Lane", "Hexham NE46 1AA", "To: Speyside Traders", "orders@speyside.example", "Date: 01/02/2025",
             "Ref: ABCDEF12", "Status: DRAFT", "×12", "3 cs", "£120.00/cs", "£360.00", "singles", "5 btl", "£19.50/btl",
             "£97.50", "Total: £457.50", "Notes: Deliver Tuesday"})
        EXPECT_TRUE(draft.text.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(draft.text.contains("MoQ:"));
    // This is A4 portrait in points, rounded to whole numbers.
    EXPECT_EQ(draft.pageSize.toSize(), QSize(595, 842));

    // Sent, of a supplier no longer known, and long: the heading on every page.
    order.status = SupplierOrderStatus::sent;
    // Once the order is sent its date is the sending date, so the PDF must show 3 February and no
    // longer 1 February.
    order.sentAt = QDateTime(QDate(2025, 2, 3), QTime(9, 0));
    order.notes.reset();
    // Sixty more lines force a second page, and the price of 1000 brings out the thousands
    // separator.
    for (int i = 0; i < 60; ++i)
        order.lines.append({std::nullopt, "v1", QStringLiteral("Gin %1").arg(i), std::nullopt, std::nullopt, 1, 1000.0, 6});
    // With no supplier record the heading falls back to the order's supplier id, and an empty
    // sender must still give a document.
    const test::RenderedPdf sent = test::renderPdf(test::await(buildSupplierOrderPdf(order, std::nullopt, {})));
    ASSERT_GE(sent.pageCount, 2);
    EXPECT_TRUE(sent.pageTexts[1].contains("Purchase Order"));
    EXPECT_TRUE(sent.pageTexts[1].contains("Status: SENT"));
    EXPECT_TRUE(sent.text.contains("To: s1"));
    EXPECT_TRUE(sent.text.contains("Date: 03/02/2025"));
    EXPECT_TRUE(sent.pageTexts.join(' ').contains("£1,000.00"));
    EXPECT_FALSE(sent.pageTexts.join(' ').contains("Notes: "));
}

} // namespace
