/*
 * Checks the supplier price list and invoice readers against damaged CSV, cell texts, workbooks,
 * PDFs and extracted page text. Most rounds pair damaged input with a random column template, so
 * bad bytes and bad settings meet in one call. Where a reader may refuse its input, Error is
 * accepted and a count of good reads shows that some input still got through; where it must cope
 * with whatever comes, an exception fails the test. The two sound overloads hold the rules that
 * parsed products and invoice lines must meet.
 */
#include "fuzz/mutations.h"
#include "platform/error.h"
#include "utils/export_service/xlsx_workbook.h"
#include "utils/purchasing/invoice_rows.h"
#include "utils/suppliers/price_sheet_cells.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <poppler/qt6/poppler-qt6.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

using namespace ravelin;
using ravelin::test::mutated;
using ravelin::test::onEveryCore;

namespace {

// Draws a template that may make no sense for the file. Of eight draws for a column, one leaves it
// unset, one gives -1 to -3, one gives an arbitrary 32-bit number and five give 0 to 9. Columns
// are drawn independently, so two fields may read the same one.
SupplierParsingTemplate columnsOf(std::mt19937& random)
{
    const auto column = [&]() -> std::optional<qint64> {
        switch (random() % 8) {
        case 0: return std::nullopt;
        case 1: return -qint64(random() % 3) - 1;
        case 2: return qint64(random());
        default: return qint64(random() % 10);
        }
    };
    SupplierParsingTemplate t;
    t.supplierId = "s1";
    t.nameColumn = column();
    t.codeColumn = column();
    t.priceColumn = column();
    t.bottlePriceColumn = column();
    t.rrpColumn = column();
    t.commentsColumn = column();
    t.packSizeColumn = column();
    t.unitSizeColumn = column();
    t.abvColumn = column();
    t.quantityColumn = column();
    t.totalValueColumn = column();
    // Gives -1 to 2, so a negative count of header rows is tried as well.
    t.headerRows = qint64(random() % 4) - 1;
    t.singlesSuffix = random() % 2 ? std::optional<QString>("s") : std::nullopt;
    t.extractPackFromName = random() % 2;
    return t;
}

// The rows mix number styles and quoting. In the last one 1.234,50 has no quotes, so a split at
// commas puts 1.234 under Case and 50 under Bottle, and the row still has its eleven cells.
const QByteArray kPriceList = "Name,Code,Case,Bottle,RRP,Notes,Pack,Size,ABV,Qty,Total\r\n"
                              "Kestrel Gin 6 x 70cl,KG1,\"£1,234.50\",21.00,32.99,new,6,70 CL,40%,2,2469\r\n"
                              "\"Rum, \"\"Dark\"\"\",R1,\"2,50\",,,,6.0,1.75L,43 %,3s,7.50\r\n"
                              "Vodka,V1,1.234,50,€ 9.99,,12,700ml,37.5,1.5,\r\n";

// The success count must agree with the products returned. An empty result passes, and so does a
// negative price, as the price need just be finite.
bool sound(const PriceSheetParseResult& result)
{
    for (const SupplierProduct& row : result.products) {
        if (row.supplierName.isEmpty() || !std::isfinite(row.price))
            return false;
    }
    return result.successCount == result.products.size() && result.failCount >= 0;
}

bool sound(const InvoiceParseResult& result)
{
    for (const InvoiceLine& line : result.lines) {
        // A line counts in singles or in cases, and the other quantity must be 0. Three singles
        // with caseQty 0 pass; the same line with caseQty 1 does not. Both at 0 is accepted.
        const bool oneQuantity = line.qtyIsSingles ? line.caseQty == 0 : line.singlesQty == 0;
        if (line.productName.isEmpty() || !oneQuantity || line.caseQty < 0 || line.singlesQty < 0)
            return false;
    }
    return result.lineCount == result.lines.size();
}

// Mutated price lists: every CSV reads into sound rows and lines, never failing.
TEST(PriceSheetReaders, MutatedCsvFilesReadIntoSoundRows)
{
    std::atomic<int> unsound{0};
    std::atomic<int> failed{0};
    // Shares its name and code with the last row of the price list, so that the invoice reader has
    // a product to match.
    const QList<SupplierProduct> catalogue{SupplierProduct::create({"s1", "pl1", "Vodka", "V1", 90, 6, "70cl"})};
    onEveryCore(400'000, 20260301u, [&](std::mt19937& random) {
        const QByteArray bytes = mutated(kPriceList, random);
        const SupplierParsingTemplate t = columnsOf(random);
        try {
            if (!sound(parseCsvBytes(bytes, "pl1", "s1", t)))
                ++unsound;
            InvoiceRowsOptions options;
            // Three units for the three data rows of the undamaged list. A mutation that adds a
            // line break can leave more rows than units, and one that cuts rows leaves fewer.
            if (random() % 2)
                options.unitOfIssueByRow = QList<std::optional<QString>>{"Case", std::nullopt, "Single"};
            if (!sound(parseInvoiceCsvBytes(bytes, catalogue, t, {{"v", 30.0}}, options)))
                ++unsound;
        } catch (...) {
            // No separate handler for Error: for CSV even the reader's own error counts as a
            // failure.
            ++failed;
        }
    });
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

// Mutated cell texts through every cell reader: none fails or gives a value that is
// not finite.
TEST(PriceSheetReaders, MutatedCellsReadOrAreAbsent)
{
    const QByteArray cells[] = {"£1,234.50", "1.234,50", "€ 9.99", "6 x 70CL", "0.355 litres", "40 %", "2.0", "1e5"};
    std::atomic<int> unsound{0};
    onEveryCore(2'000'000, 20260302u, [&](std::mt19937& random) {
        const QString text = QString::fromUtf8(mutated(cells[random() % std::size(cells)], random));
        // An absent value is a valid answer; infinity and NaN are not.
        const auto finite = [](std::optional<double> v) { return !v || std::isfinite(*v); };
        const PackInName pack = extractPackFromDescription(text);
        if (!finite(readMoney(text)) || !finite(readDecimal(text)) || !finite(readAbv(text))
            || (pack.size && pack.size->isEmpty()) || (normaliseUnitSize(text) && normaliseUnitSize(text)->isEmpty()))
            ++unsound;
        // The results are dropped, as these calls are made to see whether they throw. Nothing is
        // caught here: Qt Concurrent carries an exception back to the test's thread, where
        // GoogleTest reports it as a failure.
        readWholeNumber(text);
        classifyInvoiceQty(text);
        decodeInvoiceQty(text, QStringLiteral("s"));
    });
    EXPECT_EQ(unsound.load(), 0);
}

// Mutated workbooks read or fail with the reader's error, nothing else.
TEST(PriceSheetReaders, MutatedWorkbooksReadOrFailWithAMessage)
{
    // Two sheets let the sheet name be given or left out, and the rows hold an empty cell and a
    // price stored as text. The mutations strike the finished zip package, not the cell texts, so
    // many of them spoil the container itself.
    const QByteArray workbook = xlsxBytes({
        {"Spirits",
            {{XlsxCell::text("Name"), XlsxCell::text("Code"), XlsxCell::text("Case")},
                {XlsxCell::text("Kestrel Gin"), XlsxCell::text("KG1"), XlsxCell::number(90.5)},
                {XlsxCell::text("Rum"), XlsxCell{}, XlsxCell::text("£1,250.00")}}},
        {"Wine", {{XlsxCell::text("Claret"), XlsxCell::number(9)}}},
    });
    std::atomic<int> read{0};
    std::atomic<int> other{0};
    onEveryCore(200'000, 20260303u, [&](std::mt19937& random) {
        const QByteArray bytes = mutated(workbook, random);
        const SupplierParsingTemplate t = columnsOf(random);
        try {
            // The three calls run in order and an Error from one skips the rest of the round, so
            // read counts the rounds in which all of them returned.
            excelSheetNames(bytes);
            parseExcelBytes(bytes, "pl1", random() % 2 ? std::optional<QString>("Wine") : std::nullopt, "s1", t);
            parseInvoiceExcelBytes(bytes, {}, t, {});
            ++read;
        } catch (const Error&) {
        } catch (...) {
            ++other;
        }
    });
    EXPECT_EQ(other.load(), 0) << "failures of another kind than the reader's";
    EXPECT_GT(read.load(), 0) << "some harmless changes still read";
}

// Swallows Poppler's messages about broken files, which would otherwise flood the test output.
void quiet(const QString&, const QVariant&) {}

// Mutated PDFs read or fail with the reader's error.
TEST(PriceSheetReaders, MutatedPdfsReadOrFailWithAMessage)
{
    // The handler is global to the process, so it is set before the pool threads start reading.
    Poppler::setDebugErrorFunction(&quiet, QVariant());
    QByteArray pdf;
    {
        // The block matters: painter, writer and buffer are destroyed at its end, in that order,
        // which completes the document. Until then pdf does not hold a whole file.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // At 72 dots per inch one drawing unit is one point, so the positions below are in points.
        writer.setResolution(72);
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("Helvetica"), 10));
        for (int i = 0; i < 12; ++i) {
            painter.drawText(QPointF(40, 60 + 18 * i), QStringLiteral("Glen Test %1 Year Old").arg(i));
            painter.drawText(QPointF(330, 60 + 18 * i), QStringLiteral("£%1.50").arg(20 + i));
        }
    }
    std::atomic<int> read{0};
    std::atomic<int> other{0};
    // The count is divided by 64 slices in whole numbers, giving 312 rounds a slice and 19,968
    // altogether.
    onEveryCore(20'000, 20260304u, [&](std::mt19937& random) {
        try {
            const QStringList pages = extractPdfText(mutated(pdf, random));
            // The template stays the same in every round, so the damage to the PDF is the sole
            // thing that varies.
            SupplierParsingTemplate t;
            t.supplierId = "s1";
            t.columnBoundaries = QList<qint64>{0, 30};
            t.columnFields = QStringList{"name", "price"};
            parsePdfColumns(pages, "pl1", "s1", t);
            ++read;
        } catch (const Error&) {
        } catch (...) {
            ++other;
        }
    });
    EXPECT_EQ(other.load(), 0) << "failures of another kind than the reader's";
    EXPECT_GT(read.load(), 0);
}

// Mutated page texts, boundaries and patterns: both PDF readers give sound rows or a
// message, never a failure.
TEST(PriceSheetReaders, MutatedPageTextsAndPatternsReadIntoSoundRows)
{
    const QByteArray page = "Code      Product                 Size    Price\n"
                            "GM001     Glen Test 1 Year Old    70cl    £21.01\n"
                            "GM002     Distillery 2            5 cl    £22,02\n"
                            "   \n"
                            "GM003     Glen (Test) 3           1.75L   1.234,50\n";
    // Index 1 is the GM001 line, as index 0 is the heading. The four sample texts must occur in
    // that line as written, since they show where each field stands in it.
    const QString learnt = learnRowPattern({{QString::fromUtf8(page).split(u'\n')[1],
        {{{"field", "code"}, {"text", "GM001"}}, {{"field", "name"}, {"text", "Glen Test 1 Year Old"}},
            {{"field", "unitSize"}, {"text", "70cl"}}, {{"field", "price"}, {"text", "£21.01"}}}}});
    // The name and price field patterns are taken from entries 1 and 2 by position, so new
    // patterns belong at the end. The last entry nests one repeat in another, the classic shape
    // that makes a backtracking regex engine very slow on some texts.
    const QByteArray patterns[] = {learnt.toUtf8(), R"(Glen Test 1 Year Old|Distillery 2)", R"(£21\.01)", "(a+)+$"};
    std::atomic<int> unsound{0};
    std::atomic<int> failed{0};
    onEveryCore(200'000, 20260305u, [&](std::mt19937& random) {
        const QStringList pages{QString::fromUtf8(mutated(page, random)), QString::fromUtf8(mutated(page, random))};
        SupplierParsingTemplate t;
        t.supplierId = "s1";
        QList<qint64> boundaries;
        // Up to four boundaries from -5 to 64, in no order and possibly repeated.
        for (int b = int(random() % 5); b > 0; --b)
            boundaries.append(qint64(random() % 70) - 5);
        // One round in ten adds a boundary that can reach almost 2^52, far beyond a 32-bit int.
        if (random() % 10 == 0)
            boundaries.append(qint64(random()) << 20);
        t.columnBoundaries = boundaries;
        // Takes the first 0 to 6 names without regard to the number of boundaries, so the two
        // lists often differ in length.
        t.columnFields = QStringList{"code", "name", "unitSize", "price", "skip", "abv"}.mid(0, qsizetype(random() % 7));
        // The mutation may leave an invalid regular expression, which the readers must survive as
        // well.
        t.generatedRowPattern = QString::fromUtf8(mutated(patterns[random() % std::size(patterns)], random));
        t.generatedFieldPatterns = QMap<QString, QString>{{"name", QString::fromUtf8(mutated(patterns[1], random))},
            {"price", QString::fromUtf8(patterns[2])}};
        try {
            // Both PDF readers get the same pages and template. If the first result is unsound the
            // second reader is not run, so a round adds at most one to the count.
            if (!sound(parsePdfColumns(pages, "pl1", "s1", t)) || !sound(parsePdfSample(pages, "pl1", "s1", t)))
                ++unsound;
            detectColumnBoundaries(pages.join(u'\n').split(u'\n'));
        } catch (...) {
            ++failed;
        }
    });
    EXPECT_EQ(unsound.load(), 0);
    EXPECT_EQ(failed.load(), 0);
}

} // namespace
