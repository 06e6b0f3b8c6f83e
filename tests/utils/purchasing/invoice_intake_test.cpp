/*
 * These tests cover how an invoice file or pasted text becomes a file kind, a short preview and,
 * for pasted rows, CSV bytes. Fixed bytes go in and whole rows are compared, so a change in
 * trimming, quoting or decoding shows up as a differing cell. The pasting test also reads its CSV
 * back through parseCsvPreview, so the writer and the reader have to agree on quoting.
 */
#include "utils/purchasing/invoice_intake.h"

#include "platform/error.h"
#include "utils/export_service/xlsx_reader.h"
#include "utils/export_service/xlsx_workbook.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

TEST(InvoiceIntake, TheKindComesFromTheNameAlone)
{
    // Only a dotted suffix counts, in either case. A bare "pdf" has no dot, so like "invoice" and
    // an unlisted suffix it falls back to csv.
    const QList<std::pair<const char*, InvoiceFileKind>> cases{
        {"INVOICE.PDF", InvoiceFileKind::pdf},
        {"march.invoice.pdf", InvoiceFileKind::pdf},
        {"Stock.XLSX", InvoiceFileKind::spreadsheet},
        {"old.xls", InvoiceFileKind::spreadsheet},
        {"invoice", InvoiceFileKind::csv},
        {"rows.txt", InvoiceFileKind::csv},
        {"pdf", InvoiceFileKind::csv},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(invoiceFileKind(QString::fromLatin1(name)), kind) << name;
}

TEST(InvoiceIntake, CsvPreviewsReadEveryLineEndAndLatinOneAndStopAtTwentyRows)
{
    const QList<QStringList> expected{{"Name", "Price"}, {"Gin", "£9.50"}, {"Rum", "8"}};
    // The literals are split after the pound sign because a hex escape swallows the hex digits
    // after it: \xa3 followed directly by 9 would be read as one longer escape.
    EXPECT_EQ(parseCsvPreview("Name,Price\r\nGin,\xc2\xa3" "9.50\r\nRum, 8 \r\n"), expected) << "Windows line ends";
    EXPECT_EQ(parseCsvPreview("Name,Price\rGin,\xc2\xa3" "9.50\rRum,8"), expected) << "classic Mac line ends";
    EXPECT_EQ(parseCsvPreview("Name,Price\nGin,\xa3" "9.50\nRum,8\n"), expected) << "Latin-1";
    // A doubled quote inside a quoted cell becomes one quote. A quote that is opened but not
    // closed stays in the cell as text.
    EXPECT_EQ(parseCsvPreview("\"Gin, \"\"Dry\"\"\",\"open"), (QList<QStringList>{{"Gin, \"Dry\"", "\"open"}}));

    QByteArray fifty;
    for (int i = 0; i < 50; ++i)
        fifty += "row " + QByteArray::number(i) + ",1\n";
    const QList<QStringList> preview = parseCsvPreview(fifty);
    ASSERT_EQ(preview.size(), 20);
    // The cap counts from the first line, so 50 lines give rows 0 to 19.
    EXPECT_EQ(preview.last().first(), "row 19");
}

TEST(InvoiceIntake, SpreadsheetPreviewsTakeTheFirstSheetAndRefuseOldWorkbooks)
{
    QList<QList<XlsxCell>> rows;
    for (int i = 0; i < 30; ++i)
        rows.append({XlsxCell::text(QStringLiteral("Gin %1").arg(i)), XlsxCell{}, XlsxCell::number(i)});
    const QByteArray workbook = xlsxBytes({{"Invoice", rows}, {"Other", {{XlsxCell::text("x")}}}});
    const QList<QStringList> preview = parseExcelPreview(workbook);
    ASSERT_EQ(preview.size(), 20);
    EXPECT_EQ(preview[3], (QStringList{"Gin 3", "", "3"})) << "an empty cell as \"\"";

    const QByteArray oldWorkbook = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(512, '\0');
    try {
        parseExcelPreview(oldWorkbook);
        FAIL() << "an older workbook cannot be read";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), kOldExcelFormatMessage);
    }
    // A spreadsheet that cannot be previewed is still taken in, with the reason in previewFailure,
    // whereas bytes that are not a PDF under a .pdf name throw.
    const InvoiceIntake intake = readInvoiceIntake(QStringLiteral("old.xls"), oldWorkbook, 1024);
    EXPECT_EQ(intake.kind, InvoiceFileKind::spreadsheet);
    EXPECT_TRUE(intake.preview.isEmpty());
    EXPECT_EQ(intake.previewFailure, kOldExcelFormatMessage);
    EXPECT_THROW(readInvoiceIntake(QStringLiteral("scan.pdf"), "not a pdf", 1024), Error);
}

TEST(InvoiceIntake, PastedRowsBecomeACsvFile)
{
    const std::optional<QByteArray> tabbed = pastedRowsAsCsv(QStringLiteral("  Gin\t9.50\r\n\nRum, Dark\t\"8\"\t\n\n"));
    EXPECT_EQ(tabbed, QByteArray("Gin,9.50\n\"Rum, Dark\",\"\"\"8\"\"\""));
    EXPECT_EQ(parseCsvPreview(*tabbed), (QList<QStringList>{{"Gin", "9.50"}, {"Rum, Dark", "\"8\""}}))
        << "a blank line between gives no row and a comma stays in its cell";

    // Without a tab the text is taken as CSV already: only the outer line breaks go, and the blank
    // line inside stays.
    EXPECT_EQ(pastedRowsAsCsv(QStringLiteral("\n\"a,b\",c\n\nd,e\n")), QByteArray("\"a,b\",c\n\nd,e")) << "its own quoting kept";
    const std::optional<QByteArray> carriage = pastedRowsAsCsv(QStringLiteral("Glen Ord\r12 yo\t30.00\nRum\t8"));
    EXPECT_EQ(parseCsvPreview(*carriage), (QList<QStringList>{{"Glen Ord\n12 yo", "30.00"}, {"Rum", "8"}}))
        << "a carriage return inside a cell keeps it one row";
    EXPECT_EQ(pastedRowsAsCsv(QStringLiteral(" \n\t ")), std::nullopt);
}

} // namespace
