/*
 * Covers the steps around the parser that an import page needs: turning pasted text into CSV,
 * choosing a reader, keeping a table for preview, suggesting columns and wording the outcome. A
 * table is read once and can be mapped again with other columns, so the central tests require that
 * mapping it gives the same result as parsing the file directly. The same is required when a large
 * CSV is read in pieces on several threads. Results are compared after their read times are
 * cleared, since two reads do not share one.
 */
#include "utils/suppliers/price_sheet_sources.h"

#include "platform/error.h"
#include "utils/export_service/xlsx_workbook.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravelin;

namespace {

// Name, code and case price in the first three columns, one header row.
SupplierParsingTemplate nameCodeCaseColumns()
{
    SupplierParsingTemplate columns;
    columns.supplierId = QStringLiteral("s1");
    columns.nameColumn = 0;
    columns.codeColumn = 1;
    columns.priceColumn = 2;
    return columns;
}

// The time each row is read at is the only difference two reads of one table may show.
PriceSheetParseResult untimedRead(PriceSheetParseResult result)
{
    for (SupplierProduct& row : result.products)
        row.importedAt = QDateTime();
    return result;
}

} // namespace

TEST(PriceSheetSources, PastedTextBecomesCsvOnlyWhenItHoldsTabs)
{
    struct Case {
        const char* what;
        QString pasted;
        std::optional<QString> csv;
    };
    // Text with tabs is rebuilt as CSV: its blank lines go, and a cell holding a comma, a quote or
    // a carriage return is quoted with inner quotes doubled, so 12,50 stays one cell. Text without
    // tabs is just trimmed and otherwise kept, blank lines included.
    const QList<Case> cases = {
        {"a tab line with a comma", QStringLiteral("Glen Ord\t12,50\n\nOban \"14\"\t30"),
            QStringLiteral("Glen Ord,\"12,50\"\n\"Oban \"\"14\"\"\",30")},
        {"commas without tabs, blank lines kept", QStringLiteral("  a,b\n\nc,d  "), QStringLiteral("a,b\n\nc,d")},
        {"blanks only", QStringLiteral(" \n\t "), std::nullopt},
        {"a carriage return inside a cell, and a CRLF paste", QStringLiteral("Glen Ord\r12 yo\t30\r\nRum\t8\r\n"),
            QStringLiteral("\"Glen Ord\r12 yo\",30\nRum,8")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pastedTextAsCsv(c.pasted), c.csv) << c.what;
}

TEST(PriceSheetSources, ExtensionsDecideTheReader)
{
    EXPECT_EQ(priceSheetExtension(QStringLiteral("LIST.CSV")), "csv");
    EXPECT_TRUE(isCsvPriceSheet(priceSheetExtension(QStringLiteral("LIST.CSV"))));
    EXPECT_EQ(priceSheetExtension(QStringLiteral("pricelist")), "pricelist") << "no dot: the whole name, read as a workbook";
    EXPECT_FALSE(isCsvPriceSheet(priceSheetExtension(QStringLiteral("pricelist"))));
    EXPECT_THROW(readWorkbookTable(QByteArrayLiteral("not a workbook"), std::nullopt), Error);
    // The lone carriage return ends a row, so c and d,e,f are separate rows. With the eight
    // numbers that makes 11 rows, one more than a preview shows.
    const PriceSheetTable table = readCsvTable(QByteArrayLiteral("a,b\r\nc\rd,e,f\n1\n2\n3\n4\n5\n6\n7\n8\n"));
    EXPECT_EQ(table.rows.size(), 11) << "the whole table is kept for the preview";
    const QList<QStringList> rows = previewRowsOf(table.rows);
    ASSERT_EQ(rows.size(), 10);
    EXPECT_EQ(rows[1], QStringList{"c"});
    // Rows may differ in length, so the preview needs the widest one to know how many columns to
    // offer; here it is d,e,f.
    EXPECT_EQ(widestRow(rows), 3);
}

// The page reads a file's table once when it loads and maps those rows at each preview:
// that gives what reading the file with the columns gives.
TEST(PriceSheetSources, ATableReadOnceMapsAsTheFileReadWithItsColumns)
{
    const SupplierParsingTemplate columns = nameCodeCaseColumns();
    SupplierParsingTemplate noPrice = columns;
    noPrice.priceColumn.reset();
    SupplierParsingTemplate noHeader = columns;
    noHeader.headerRows = 0;
    // The file holds a good row, a row without a price and a price with a pound sign, so that
    // products and failures are both compared. Without header rows the heading is read too and
    // fails, as "Case" is no price.
    const QByteArray csv = QByteArrayLiteral("Name,Code,Case\nGin,G1,90.50\nRum,,\nVodka,V1,£12\n");
    const QByteArray workbook = xlsxBytes({
        {"Spirits", {{XlsxCell::text("Name"), XlsxCell::text("Code"), XlsxCell::text("Case")},
                        {XlsxCell::text("Gin"), XlsxCell::text("G1"), XlsxCell::number(90.5)}}},
        {"Wine", {{XlsxCell::text("Name")}, {XlsxCell::text("Claret"), XlsxCell{}, XlsxCell::text("£60.00")}}},
    });
    struct Case {
        const char* what;
        bool isWorkbook;
        std::optional<QString> sheet;
        SupplierParsingTemplate t;
    };
    const QList<Case> cases = {
        {"CSV", false, std::nullopt, columns},
        {"CSV without a header row", false, std::nullopt, noHeader},
        {"CSV without a price column", false, std::nullopt, noPrice},
        {"the first sheet", true, std::nullopt, columns},
        {"the second sheet", true, QStringLiteral("Wine"), columns},
    };
    for (const Case& c : cases) {
        // The left side reads the table without knowing the columns and maps it afterwards; the
        // right side does both in one call. The sheet is chosen when the table is read, so mapping
        // needs just the flag for a workbook.
        const PriceSheetTable table = c.isWorkbook ? readWorkbookTable(workbook, c.sheet) : readCsvTable(csv);
        const PriceSheetParseResult fromFile = c.isWorkbook ? parseExcelBytes(workbook, "pl1", c.sheet, "s1", c.t)
                                                            : parseCsvBytes(csv, "pl1", "s1", c.t);
        EXPECT_EQ(untimedRead(readTableColumns(table, c.isWorkbook, "pl1", "s1", c.t)), untimedRead(fromFile)) << c.what;
    }
    EXPECT_EQ(readWorkbookTable(workbook, std::nullopt).sheets, (QStringList{"Spirits", "Wine"}));
    // Reading the table of an unknown sheet gives no rows, and no message as the parser would.
    EXPECT_TRUE(readWorkbookTable(workbook, QStringLiteral("Beer")).rows.isEmpty());
    // The template here has no price column, yet the result is plainly empty and not the message
    // about columns: the empty workbook is dealt with first.
    EXPECT_EQ(readTableColumns({}, true, "pl1", "s1", noPrice), PriceSheetParseResult{}) << "a workbook without sheets";
}

// A CSV table read and mapped in pieces gives the table and the result that reading it
// whole and mapping it after give: header rows and failed rows wherever they fall, a
// quoted cell across a cut, a quote never closed before one, every row read at one time.
TEST(PriceSheetSources, ACsvTableReadInPiecesIsTheTableReadWholeThenMapped)
{
    // Rows are numbered from 1, so passing 0 for a position leaves that special row out.
    const auto sheet = [](qsizetype quotedAt, qsizetype unclosedAt) {
        QByteArray csv("Name,Code,Case\n");
        // Growing the text to three pieces or more makes sure that there are cuts to get wrong,
        // whatever the piece size is set to.
        for (qsizetype i = 1; csv.size() < 3 * kPriceSheetCharsPerPiece; ++i) {
            if (i == quotedAt)
                csv += "\"Glen" + QByteArray(2 * kPriceSheetCharsPerPiece / 3, '\n') + "Ord\",GO,12.50\n";
            else if (i == unclosedAt)
                csv += "\"Oban,OB,14\n";
            else if (unclosedAt > 0 && i % 1499 == 0)
                csv += "\"\",NQ,5.00\n"; // an empty quoted name, but two quotes after the one never closed
            else if (i % 997 == 0)
                csv += "No Price " + QByteArray::number(i) + ",X,\n";
            else
                csv += "Gin " + QByteArray::number(i) + ",G" + QByteArray::number(i) + "," + QByteArray::number(10 + i % 50) + ".50\n";
        }
        return csv;
    };
    const SupplierParsingTemplate columns = nameCodeCaseColumns();
    SupplierParsingTemplate noHeader = columns;
    noHeader.headerRows = 0;
    SupplierParsingTemplate noPrice = columns;
    noPrice.priceColumn.reset();
    struct Case {
        const char* what;
        QByteArray csv;
        SupplierParsingTemplate t;
    };
    const QByteArray plain = sheet(0, 0);
    const QList<Case> cases = {
        {"one header row", plain, columns},
        {"no header row", plain, noHeader},
        {"no price column", plain, noPrice},
        {"a quoted cell across a cut", sheet(4000, 0), columns},
        {"a quote never closed", sheet(0, 50), columns},
        {"an empty file", QByteArray(), columns},
        {"an empty file, no price column", QByteArray(), noPrice},
    };
    QThreadPool pool;
    // Three threads let pieces run at the same time. Their rows must still be joined in file
    // order, as the comparison below goes row by row.
    pool.setMaxThreadCount(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PriceSheetTable table = readCsvTable(c.csv);
        const PriceSheetTableMapped read = readCsvTableMapped(c.csv, "pl1", "s1", c.t, &pool);
        EXPECT_EQ(read.table.rows, table.rows);
        EXPECT_EQ(untimedRead(read.mapped), untimedRead(readTableColumns(table, false, "pl1", "s1", c.t)));
        // The shared read time is checked on the raw result, because clearing it for the
        // comparison above would hide a difference. For an empty file the check passes without
        // calling first(), which needs at least one product.
        EXPECT_TRUE(std::all_of(read.mapped.products.cbegin(), read.mapped.products.cend(),
            [&](const SupplierProduct& row) { return row.importedAt == read.mapped.products.first().importedAt; }));
    }
}

TEST(PriceSheetSources, SampleLinesSplitAtWideGaps)
{
    // A gap of two or more blanks or tabs separates segments, while a single blank stays inside
    // one, as in "Glen Ord 12". The line of blanks gives no segment.
    EXPECT_EQ(sampleSegments(QStringLiteral("GO12  Glen Ord 12   70cl  180.00\n   \nOB14\t\tOban 14 yo")),
        (QStringList{"GO12", "Glen Ord 12", "70cl", "180.00", "OB14", "Oban 14 yo"}));
    // The search passes the blank lines and goes on to the next page. The leading blanks of the
    // line are kept, since column positions count from its start.
    EXPECT_EQ(pdfSampleLine({QStringLiteral("Header\n\n"), QStringLiteral("  GO12   Glen Ord\nnext")}), "  GO12   Glen Ord");
    EXPECT_EQ(pdfSampleLine({QStringLiteral("only one")}), QString());
}

TEST(PriceSheetSources, ColumnAssignmentLabelsAndChoices)
{
    const QString forty = QStringLiteral("CODE01      Glen Ord 12 Year      180.00");
    ASSERT_EQ(forty.size(), 40);
    // The price starts at 34 but its column at 30; the blanks between are trimmed off the label.
    EXPECT_EQ(columnAssignmentLabels({0, 12, 30}, forty),
        (QStringList{"Col 0: \"CODE01\"", "Col 1: \"Glen Ord 12 Year\"", "Col 2: \"180.00\""}));
    // The line now ends exactly where the last column begins, and that column still gets a label,
    // with nothing in it.
    EXPECT_EQ(columnAssignmentLabels({0, 12, 30}, forty.left(30)).last(), "Col 2: \"\"");
    // Assigning past the end fills the gap with "skip", so the list stays aligned with the columns
    // by index. Clearing a field writes "skip" as well and does not shorten the list.
    EXPECT_EQ(assignColumnField({"skip", "name"}, 4, QStringLiteral("price")), (QStringList{"skip", "name", "skip", "skip", "price"}));
    EXPECT_EQ(assignColumnField({"skip", "name"}, 1, std::nullopt), (QStringList{"skip", "skip"}));
}

TEST(PriceSheetSources, APdfsHeadingCutAtItsColumnsNamesThemAndTheLinesToSkip)
{
    const QStringList pages{QStringLiteral("WARD WINES - PRICE LIST\n"
                                           "\n"
                                           "CODE   NAME                   SIZE   CASE PRICE\n"
                                           "W1     Moorland Single Malt   70cl   180.00\n"),
        QStringLiteral("W2     Kestrel Gin            70cl   120.00\n")};
    const QList<qint64> boundaries{0, 7, 30, 37};
    // The title is cut at the boundaries like the other lines, giving "WARD WI" and "NES - PRICE
    // LIST", so the heading has to be found among rows that make no sense as columns.
    const QList<QStringList> rows = pdfColumnRows(pages, boundaries, 10);
    ASSERT_EQ(rows.size(), 4) << "blank lines are no rows, the next page's lines follow";
    EXPECT_EQ(rows.at(1), (QStringList{"CODE", "NAME", "SIZE", "CASE PRICE"}));
    EXPECT_EQ(rows.at(3), (QStringList{"W2", "Kestrel Gin", "70cl", "120.00"}));
    // The last argument caps the number of rows, here the title and the heading.
    EXPECT_EQ(pdfColumnRows(pages, boundaries, 2).size(), 2);

    using namespace priceSheetField;
    // Labels match whatever their case, and the star after "Name" does not stand in the way.
    // Nobody asks for SIZE, so column 2 is missing from the answer.
    const std::optional<HeaderColumns> named = columnsFromHeaders(
        rows, {{kName, QStringLiteral("Name *")}, {kCode, QStringLiteral("Code")}, {kPrice, QStringLiteral("Case price")}});
    ASSERT_TRUE(named);
    EXPECT_EQ(named->columns, (QMap<QString, qint64>{{kCode, 0}, {kName, 1}, {kPrice, 3}}));
    // This is the same way of counting that the column reader uses to skip header rows, so the
    // number can go into a template unchanged.
    EXPECT_EQ(named->headerRows, 2) << "the title and the heading, blank lines aside";
}

TEST(PriceSheetSources, TheImportsClosingWords)
{
    EXPECT_EQ(archiveCandidatesTitle(3), "Archive 3 missing products?");
    EXPECT_EQ(archiveCandidatesTitle(1), "Archive 1 missing product?");
    // Parts that count nothing are left out, and each number picks its own singular or plural: one
    // price change, but two rows.
    EXPECT_EQ(priceSheetImportSummary(120, 2, 1, 3), "120 products imported, 2 rows skipped \u00b7 1 price change logged \u00b7 3 archived");
    EXPECT_EQ(priceSheetImportSummary(5, 0, 2, 0), "5 products imported \u00b7 2 price changes logged");
    EXPECT_EQ(priceSheetImportSummary(1, 1, 0, 0), "1 product imported, 1 row skipped");
    const QDate day(2026, 12, 20);
    // A pasted list gets the date because its fixed name would be the same for each paste. A file
    // keeps its own name, and without a name the date stands in.
    EXPECT_EQ(newPriceListLabel(true, kPastedPriceListName, day), "Pasted import 2026-12-20");
    EXPECT_EQ(newPriceListLabel(false, QStringLiteral("march.xlsx"), day), "march.xlsx");
    EXPECT_EQ(newPriceListLabel(false, QString(), day), "Import 2026-12-20");
}
