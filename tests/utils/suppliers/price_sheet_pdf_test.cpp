/*
 * Follows a PDF price list from placed words to products. Words are laid out as lines of text in
 * which a character position stands for a place on the page, and those lines are then read in one
 * of two ways: cut at fixed column boundaries, or matched against patterns learnt from sample
 * lines. The column route depends on the layout, since a boundary is a character position that
 * must hold from line to line and page to page. The tests check each stage alone and also chain
 * them, drawing a real PDF in memory or learning from a few lines of a long list.
 */
#include "utils/suppliers/price_sheet_parser.h"

#include "platform/error.h"
#include "utils/suppliers/pdf_layout_text.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

const QString kList = QStringLiteral("pl1");
const QString kSupplier = QStringLiteral("s1");

// Fields pair with boundaries by index. Header rows are set to 0, so the first line of the page is
// read as data unless a test changes it.
SupplierParsingTemplate columns(QList<qint64> boundaries, QStringList fields)
{
    SupplierParsingTemplate t;
    t.supplierId = kSupplier;
    t.mode = TemplateMode::pdfColumns;
    t.headerRows = 0;
    t.columnBoundaries = std::move(boundaries);
    t.columnFields = std::move(fields);
    return t;
}

QStringList names(const PriceSheetParseResult& result)
{
    QStringList out;
    for (const SupplierProduct& row : result.products)
        out.append(row.supplierName);
    return out;
}

// A PDF at 72 dots per inch (coordinates in points) with one line of text per entry,
// each drawn at its x, 18 points below the one before; `pageBreakAfter` lines a page.
QByteArray pdfOf(const QList<QList<std::pair<double, QString>>>& lines, int pageBreakAfter = 1000)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one device unit is one point, so the x and y given to the painter need
    // no scaling.
    writer.setResolution(72);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("Helvetica"), 10));
    double y = 60;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0 && i % pageBreakAfter == 0) {
            writer.newPage();
            y = 60;
        }
        for (const auto& [x, text] : lines[i])
            painter.drawText(QPointF(x, y), text);
        y += 18;
    }
    // Ending the painter completes the document in the buffer; bytes returned before that would
    // not be a whole PDF.
    painter.end();
    return bytes;
}

TEST(PdfLayoutText, WordsStandAtTheColumnsOfTheirPositions)
{
    // The words are given out of reading order, and Moray sits one unit lower than Glen yet
    // belongs to the same line. With columns 5 wide counted from x 20, £12.00 at x 120 lands at
    // character 20. The run yo starts 0.2 after 12 ends, too small a gap for a blank. The last two
    // words have a huge and an undefined position, which must not upset the layout.
    const QList<QList<PlacedWord>> pages{{
        {"£12.00", {120, 10, 30, 10}},
        {"Glen", {20, 10, 20, 10}},
        {"Moray", {43, 11, 25, 10}},
        {"12", {20, 30, 10, 10}},
        {"yo", {30.2, 30, 10, 10}},
        {"far", {1e9, 30, 15, 10}},
        {"lost", {qQNaN(), 30, 15, 10}},
    }};
    const QStringList texts = layoutPageTexts(pages, 5);
    ASSERT_EQ(texts.size(), 1);
    const QStringList lines = texts[0].split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "Glen Moray          £12.00") << "columns counted from the leftmost word";
    EXPECT_TRUE(lines[1].startsWith("12yo  ")) << "touching runs are one word";
    EXPECT_TRUE(lines[1].endsWith(" far"));
    EXPECT_LT(lines[1].size(), 500) << "a word far off the page gets no page of blanks";
    // The width is that of one character: £12.00 is 30 wide over 6 characters, which gives 5, and
    // the other words agree except "lost" at 3.75. Without words there is nothing to measure and
    // the result is 0.
    EXPECT_EQ(layoutColumnWidth(pages), 5);
    EXPECT_EQ(layoutColumnWidth({}), 0);
}

TEST(PdfText, PagesComeInOrderWithTheirColumnsAtOnePosition)
{
    const QStringList products{"Glen Moray 12 Year Old", "Ardbeg", "Bunnahabhain Stiuireadair", "Lagavulin 16",
        "Springbank 10 Year Old Campbeltown", "Oban"};
    // A heading and six products make seven lines, which at four a page puts the heading and three
    // products on the first page and the other three on the second. The names differ widely in
    // length, so a layout that merely joined words with blanks would not line the prices up.
    QList<QList<std::pair<double, QString>>> lines{{{40, "Product"}, {330, "Price"}}};
    for (qsizetype i = 0; i < products.size(); ++i)
        lines.append({{40, products[i]}, {330, QStringLiteral("£%1.50").arg(20 + 7 * i)}});
    const QStringList pages = extractPdfText(pdfOf(lines, 4));
    ASSERT_EQ(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains("Glen Moray 12 Year Old"));
    EXPECT_TRUE(pages[1].contains("Springbank 10 Year Old Campbeltown"));

    QStringList all;
    for (const QString& page : pages)
        all += page.split(u'\n');
    // The first line sets the position and the lines after it, on both pages, have to match it.
    // The heading has no pound sign, so the start of "Price" is used there.
    qsizetype priceAt = -1;
    for (const QString& line : all) {
        const qsizetype at = line.contains(u'£') ? line.indexOf(u'£') : line.indexOf("Price");
        ASSERT_GT(at, 0) << line.toStdString();
        if (priceAt < 0)
            priceAt = at;
        EXPECT_EQ(at, priceAt) << line.toStdString();
    }
    EXPECT_TRUE(detectColumnBoundaries(all).contains(priceAt));
    // The measured position goes straight in as the boundary, so this read works only if layout
    // and cutting count characters alike.
    const SupplierParsingTemplate t = columns({0, priceAt}, {"name", "price"});
    const PriceSheetParseResult read = parsePdfColumns(pages, kList, kSupplier, t);
    EXPECT_EQ(names(read), products);
    EXPECT_EQ(read.failCount, 1) << "the heading has no price";
    EXPECT_EQ(read.products[4].price, 48.5);

    EXPECT_THROW(extractPdfText("not a pdf"), Error);
}

TEST(DetectColumnBoundaries, TextResumingAfterMostlyBlankPositions)
{
    // Each line is 30 characters of name, five blanks and a price, so text starts at 0 and resumes
    // at 35. Those two positions are the boundaries.
    QStringList forty;
    for (int i = 0; i < 40; ++i)
        forty.append(QStringLiteral("Name%1").arg(i).leftJustified(30, u'x') + QStringLiteral("     12.00"));
    EXPECT_EQ(detectColumnBoundaries(forty), (QList<qint64>{0, 35}));
    forty.append(QStringLiteral("x").repeated(50));
    EXPECT_EQ(detectColumnBoundaries(forty), (QList<qint64>{0, 35})) << "only the first 40 lines are looked at";

    // Ten lines differ just at position 5, which is blank in the given number of them. Seven of
    // ten is 70 % and does not pass the threshold; eight does, and the boundary is then set at 6,
    // where text resumes.
    const auto withBlankIn = [](int blankLines) {
        QStringList lines;
        for (int i = 0; i < 10; ++i)
            lines.append(i < blankLines ? QStringLiteral("aaaaa bbbb") : QStringLiteral("aaaaaXbbbb"));
        return detectColumnBoundaries(lines);
    };
    EXPECT_EQ(withBlankIn(7), (QList<qint64>{0})) << "blank in exactly 70 % is no gap";
    EXPECT_EQ(withBlankIn(8), (QList<qint64>{0, 6}));
    EXPECT_EQ(detectColumnBoundaries({"one-line-of-text-throughout"}), (QList<qint64>{0}));
    EXPECT_EQ(detectColumnBoundaries({}), QList<qint64>());
}

namespace {
// What a read found, without the time it ran at (each read stamps its rows with its own).
PriceSheetParseResult pdfUnstamped(PriceSheetParseResult result)
{
    for (SupplierProduct& product : result.products)
        product.importedAt = QDateTime();
    return result;
}
} // namespace

TEST(PdfColumns, LinesAreCutAtTheBoundaries)
{
    const QString page = QStringLiteral("Glen A                        X1        £12.00\n"
                                        "     \n"
                                        "Short line\n"
                                        "Glen B                        X2        9.50\n");
    // Characters 0 to 29 are the name, 30 to 39 are skipped and the rest from 40 on is the price.
    const PriceSheetParseResult read = parsePdfColumns({page}, kList, kSupplier, columns({0, 30, 40}, {"name", "skip", "price"}));
    ASSERT_EQ(read.products.size(), 2);
    EXPECT_EQ(read.products[0].supplierName, "Glen A");
    EXPECT_EQ(read.products[0].price, 12);
    EXPECT_EQ(read.products[0].supplierCode, std::nullopt) << "a skipped column is read as nothing";
    EXPECT_EQ(read.failCount, 1) << "the short line has no price column; the blank one is passed over";

    // Only the boundaries are sorted; the fields keep their order, so the first field goes to the
    // leftmost column whatever order the boundaries were entered in. The time stamps are cleared
    // because the two reads run at different moments.
    EXPECT_EQ(pdfUnstamped(parsePdfColumns({page}, kList, kSupplier, columns({30, 0, 40}, {"name", "skip", "price"}))), pdfUnstamped(read))
        << "boundaries edited out of order read sorted";
    const PriceSheetParseResult named = parsePdfColumns({page}, kList, kSupplier, columns({0, 30, 40}, {"name", "name", "price"}));
    EXPECT_EQ(names(named), (QStringList{"X1", "X2"})) << "the later column of a field wins";
    // This differs from the CSV reader, where a bottle price is enough for a product. Here both
    // Glen lines and the short line count as failed.
    const PriceSheetParseResult codes = parsePdfColumns({page}, kList, kSupplier, columns({0, 30, 40}, {"name", "code", "bottlePrice"}));
    EXPECT_TRUE(codes.products.isEmpty()) << "a bottle price alone makes no row here";
    EXPECT_EQ(codes.failCount, 3);

    // One boundary is too few to cut a line into columns, and a template without fields cannot
    // name them. Both give the same message.
    const PriceSheetParseResult unset = PriceSheetParseResult::failed(QStringLiteral("Column boundaries not configured."));
    EXPECT_EQ(parsePdfColumns({page}, kList, kSupplier, columns({0}, {"name"})), unset);
    SupplierParsingTemplate noFields = columns({0, 30}, {});
    noFields.columnFields.reset();
    EXPECT_EQ(parsePdfColumns({page}, kList, kSupplier, noFields), unset);
}

TEST(SamplePatterns, EachSampleIsMatchedLiterally)
{
    // Samples are grouped by field, trimmed, escaped and joined with a bar, so the two names
    // become alternatives in one pattern. An entry with an empty text or without a field adds
    // nothing; an empty alternative would match anywhere.
    const QMap<QString, QString> patterns = generatePatternsFromSamples({
        {{"field", "name"}, {"text", " Glen A (12yo) "}},
        {{"field", "price"}, {"text", "£1.50"}},
        {{"field", "name"}, {"text", "Glen B"}},
        {{"field", "code"}, {"text", ""}},
        {{"text", "no field"}},
    });
    EXPECT_EQ(patterns, (QMap<QString, QString>{{"name", R"(Glen A \(12yo\)|Glen B)"}, {"price", R"(£1\.50)"}}));
    const QRegularExpression name(patterns["name"]);
    EXPECT_TRUE(name.match("x Glen A (12yo) y").hasMatch());
    EXPECT_FALSE(name.match("Glen A 12yo").hasMatch());
    // Unescaped, the dot would stand for any character and £1x50 would match.
    EXPECT_FALSE(QRegularExpression(patterns["price"]).match("£1x50").hasMatch());
}

SupplierParsingTemplate samples(const QString& rowPattern, const QMap<QString, QString>& fieldPatterns)
{
    SupplierParsingTemplate t;
    t.supplierId = kSupplier;
    t.mode = TemplateMode::pdfSample;
    t.generatedRowPattern = rowPattern;
    t.generatedFieldPatterns = fieldPatterns;
    return t;
}

TEST(PdfSample, StoredPatternsFindTheLabelledTextsAgain)
{
    const QString page = QStringLiteral("GLEN A (12YO)   £30.00\nGlen B   no price\nOther   £9.99\n");
    const QMap<QString, QString> patterns{{"name", R"(Glen A \(12yo\)|Glen B)"}, {"price", R"(£30\.00)"}};
    // The row pattern first picks the lines, then each field pattern is searched within a picked
    // line. "Other" is not picked, so despite its price it is neither a product nor a failure. The
    // name comes back in the page's spelling, not the sample's.
    const PriceSheetParseResult read = parsePdfSample({page}, kList, kSupplier, samples(patterns["name"], patterns));
    EXPECT_EQ(names(read), (QStringList{"GLEN A (12YO)"})) << "in any case";
    EXPECT_EQ(read.products[0].price, 30);
    EXPECT_EQ(read.failCount, 1) << "Glen B's line lacks the learnt price";

    const PriceSheetParseResult unset = PriceSheetParseResult::failed(QStringLiteral("Sample patterns not configured."));
    SupplierParsingTemplate noRow = samples({}, patterns);
    noRow.generatedRowPattern.reset();
    EXPECT_EQ(parsePdfSample({page}, kList, kSupplier, noRow), unset);
    SupplierParsingTemplate noFields = samples("x", {});
    noFields.generatedFieldPatterns.reset();
    EXPECT_EQ(parsePdfSample({page}, kList, kSupplier, noFields), unset);

    // An unclosed group or character class is no valid expression. The reader reports it as an
    // error in the result instead of matching nothing in silence, and for a field it also names
    // the field.
    const PriceSheetParseResult badRow = parsePdfSample({page}, kList, kSupplier, samples("(Glen", patterns));
    ASSERT_TRUE(badRow.error);
    EXPECT_TRUE(badRow.error->startsWith("The sample row pattern cannot be used: ")) << badRow.error->toStdString();
    const PriceSheetParseResult badField = parsePdfSample({page}, kList, kSupplier, samples("Glen", {{"price", "[£"}}));
    ASSERT_TRUE(badField.error);
    EXPECT_TRUE(badField.error->startsWith("The sample pattern of \"price\" cannot be used: "));
}

// A list in fixed columns: code, name, size and price.
QString listLine(int i)
{
    static const QStringList sizes{"70cl", "5cl", "1.75L", "70 cl"};
    const QString name = i % 3 == 0 ? QStringLiteral("Glen Test %1 Year Old").arg(i) : QStringLiteral("Distillery %1").arg(i);
    return QStringLiteral("GM%1").arg(i, 3, 10, QChar(u'0')).leftJustified(10) + name.leftJustified(32)
        + sizes[i % sizes.size()].leftJustified(8) + QStringLiteral("£%1.%2").arg(20 + i % 30).arg(i % 100, 2, 10, QChar(u'0'));
}

TEST(PdfSample, ALearntLineReadsEveryRowOfTheList)
{
    // The heading and a page footer after each 50 rows are noise: the row pattern must not pick
    // them, or the failure count below would not be 0.
    QStringList lines{"Code      Product                         Size    Price", ""};
    for (int i = 1; i <= 200; ++i) {
        lines.append(listLine(i));
        if (i % 50 == 0)
            lines.append(QStringLiteral("Page %1 of 4").arg(i / 50));
    }
    const QString page = lines.join(u'\n');

    QList<LabelledLine> labelled;
    QList<QVariantMap> allSamples;
    // These three lines cover both forms of name and the sizes 70 cl and 70cl. The 5cl and 1.75L
    // lines are not sampled, so the learnt pattern has to reach beyond the texts it was given.
    for (const int i : {3, 4, 7}) {
        const QString line = listLine(i);
        LabelledLine l{line, {}};
        // Splitting at two or more blanks gives four pieces in field order; a single blank, as in
        // "70 cl" or within a name, does not split.
        const QStringList pieces = line.split(QRegularExpression(R"(\s{2,})"));
        const QStringList fields{"code", "name", "unitSize", "price"};
        for (qsizetype f = 0; f < fields.size(); ++f)
            l.samples.append({{"field", fields[f]}, {"text", pieces[f]}});
        allSamples += l.samples;
        labelled.append(l);
    }
    const QString rowPattern = learnRowPattern(labelled);
    ASSERT_FALSE(rowPattern.isEmpty());
    // The field patterns hold the texts of three lines, so they cannot supply a name such as the
    // one of row 150. The fields of the other rows have to come from the learnt row pattern.
    const SupplierParsingTemplate t = samples(rowPattern, generatePatternsFromSamples(allSamples));
    const PriceSheetParseResult read = parsePdfSample({page}, kList, kSupplier, t);
    ASSERT_EQ(read.products.size(), 200) << rowPattern.toStdString();
    EXPECT_EQ(read.failCount, 0);
    const SupplierProduct& row = read.products[149];
    EXPECT_EQ(row.supplierCode, "GM150");
    EXPECT_EQ(row.supplierName, "Glen Test 150 Year Old");
    EXPECT_EQ(row.unitSize, "175cl");
    EXPECT_DOUBLE_EQ(row.price, 20 + 150 % 30 + 0.50);
    EXPECT_EQ(read.products[2].unitSize, "70cl") << "a size written 70 cl";

    // As given, the samples' own texts find only the sample lines again.
    const QMap<QString, QString> literal = generatePatternsFromSamples(allSamples);
    // "Distillery 4" is also found in the line of Distillery 40, but that line lacks the sampled
    // prices and makes no product.
    EXPECT_EQ(parsePdfSample({page}, kList, kSupplier, samples(literal["name"], literal)).products.size(), 3);
    // Nothing can be learnt without labelled lines, or from a text that does not occur in its own
    // line; the result is then an empty pattern, which callers have to check before storing it.
    EXPECT_EQ(learnRowPattern({}), QString());
    EXPECT_EQ(learnRowPattern({{"a line", {{{"field", "name"}, {"text", "elsewhere"}}}}}), QString());
}

} // namespace

TEST(PdfColumns, TheHeaderRowsAboveTheProductsAreSkippedAndNoneIsCountedAsFailed)
{
    // The title's text runs into the price column: read as a line, it is a product.
    const QString page = QStringLiteral("WARD WINES LTD - PRICE LIST").leftJustified(40) + QStringLiteral("6.00\n"
                                        "\n"
                                        "Name                          Code      Price\n"
                                        "Glen A                        X1        \u00a312.00\n"
                                        "Glen B                        X2        9.50\n");
    SupplierParsingTemplate t = columns({0, 30, 40}, {"name", "code", "price"});
    // Header rows count lines with text. The title and the headings are the two; if the blank line
    // between them counted, the headings would be read as a row and fail for lack of a price.
    t.headerRows = 2;
    const PriceSheetParseResult read = parsePdfColumns({page}, kList, kSupplier, t);
    EXPECT_EQ(names(read), (QStringList{"Glen A", "Glen B"}));
    EXPECT_EQ(read.failCount, 0) << "the title and the headings are not rows that failed";
    t.headerRows = 0;
    EXPECT_EQ(parsePdfColumns({page}, kList, kSupplier, t).products.size(), 3) << "the title is read as a product";
}
