/*
 * Turns rows of price lists into products through three readers: by table column, by fixed
 * character position and by learnt pattern. Each reader fills one RowTexts per row, indexed by
 * Field, and hands it to a RowReader, which makes the product or counts the failure and gives up
 * its result at the end. CSV and workbook bytes become rows first and then pass through
 * applyColumnTemplate; PDF bytes become page texts through extractPdfText, which parsePdfColumns
 * or parsePdfSample then reads. learnRowPattern and generatePatternsFromSamples write patterns in
 * the form parsePdfSample compiles. A template that lacks what its reader needs is reported in the
 * result's error before any row is read.
 */
#include "utils/suppliers/price_sheet_parser.h"

#include "platform/error.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_reader.h"
#include "utils/suppliers/pdf_layout_text.h"
#include "utils/suppliers/price_sheet_cells.h"

#include <QDateTime>
#include <QRegularExpression>

#include "platform/poppler_document.h"
#include <poppler/qt6/poppler-qt6.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

namespace ravelin {

namespace {

using namespace priceSheetField;

// The fields a row is read from, in the order of kFieldKeys.
enum Field { fName, fCode, fPrice, fBottlePrice, fRrp, fComments, fPackSize, fUnitSize, fAbv, kFieldCount };
// The position of a key here is its Field value: fieldOf turns the index into a Field and
// parsePdfSample indexes back with one. A field added or moved in the enum must be added or moved
// here too, or texts land under the wrong field.
const std::array<QString, kFieldCount> kFieldKeys{kName, kCode, kPrice, kBottlePrice, kRrp, kComments, kPackSize,
    kUnitSize, kAbv};

// The field of a key; none for "skip" and keys of no field.
std::optional<Field> fieldOf(const QString& key)
{
    const auto at = std::find(kFieldKeys.cbegin(), kFieldKeys.cend(), key);
    if (at == kFieldKeys.cend())
        return std::nullopt;
    return Field(at - kFieldKeys.cbegin());
}

// The texts of one row's fields, trimmed; empty for a field the row lacks.
using RowTexts = std::array<QStringView, kFieldCount>;

// Reads rows into one result: a row is made, counted as failed or passed over.
class RowReader {
public:
    // With caseOrBottle a row may stand on its bottle price alone; with caseOnly the same row
    // counts as failed. Table columns use the first, both PDF readers the second.
    enum class Prices { caseOrBottle, caseOnly };

    // The time is taken once per reader, so every product of one read carries the same importedAt.
    // The two ids are kept by reference and must outlive the reader.
    RowReader(const QString& priceListId, const QString& supplierId, Prices prices,
        QDateTime now = QDateTime::currentDateTime())
        : priceListId_(priceListId),
          supplierId_(supplierId),
          prices_(prices),
          now_(std::move(now))
    {
    }

    void read(const RowTexts& row)
    {
        // The name is tested before the prices, so a line without one, such as a section gap or a
        // lone total, is left out of failCount as well.
        if (row[fName].isEmpty())
            return;
        const std::optional<double> price = readMoney(row[fPrice]);
        const std::optional<double> bottlePrice = readMoney(row[fBottlePrice]);
        // A row with a name, no case price and a bottle price of 2.50 passes here under
        // caseOrBottle and becomes a product with price 0 and bottlePrice 2.5. Under caseOnly it
        // adds one to failCount.
        if (!price && (prices_ == Prices::caseOnly || !bottlePrice)) {
            ++result_.failCount;
            return;
        }
        SupplierProduct::NewRow made;
        made.supplierId = supplierId_;
        made.priceListId = priceListId_;
        made.supplierName = row[fName].toString();
        made.supplierCode = textOrNone(row[fCode]);
        made.price = price.value_or(0);
        // From here on a value that does not read leaves its field absent and the product is still
        // made: a pack size of 6.5 gives no packSize.
        made.packSize = readWholeNumber(row[fPackSize]);
        made.unitSize = normaliseUnitSizeText(row[fUnitSize]);
        made.bottlePrice = bottlePrice;
        made.rrp = readMoney(row[fRrp]);
        made.abv = readAbv(row[fAbv]);
        made.comments = textOrNone(row[fComments]);
        made.importedAt = now_;
        result_.products.append(SupplierProduct::create(std::move(made)));
    }

    PriceSheetParseResult result()
    {
        // The count must be taken before the move, which empties the products. Call this once,
        // after the last row.
        result_.successCount = result_.products.size();
        return std::move(result_);
    }

private:
    const QString& priceListId_;
    const QString& supplierId_;
    Prices prices_;
    QDateTime now_;
    PriceSheetParseResult result_;
};

// Calls `each` with every line of the pages, in order.
template <typename Each>
void forEachLine(const QStringList& pageTexts, Each&& each)
{
    for (const QString& page : pageTexts) {
        const QStringView text(page);
        qsizetype from = 0;
        // The bound includes the text's size so that the empty line after a final line break is
        // visited: "a\n" gives "a" and then an empty line, and an empty page gives one empty line.
        // The step to end + 1 then passes the size and ends the loop.
        while (from <= text.size()) {
            qsizetype end = text.indexOf(u'\n', from);
            if (end < 0)
                end = text.size();
            each(text.mid(from, end - from));
            from = end + 1;
        }
    }
}

// The characters that have a meaning in a regular expression, escaped.
QString literalPattern(const QString& text)
{
    // Without the escapes a point in a sample would match any character: 2.50 becomes 2\.50, which
    // no longer matches 2x50.
    static const QString special = QStringLiteral("[](){}*+?.\\^$|");
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        if (special.contains(c))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

// The shapes a labelled segment is learnt as, each covering those before it but size.
enum class Shape { digits, money, size, words };

// Words are joined by exactly one blank, so a run of text stops at a gap of two or more and does
// not swallow the next column.
const QString kWordsPattern = QStringLiteral(R"(\S+(?: \S+)*)");

QString shapePattern(Shape shape)
{
    // These pieces are put inside a larger pattern, so none carries anchors or capturing groups of
    // its own. Only learnRowPattern's outer groups are captured.
    switch (shape) {
    case Shape::digits:
        return QStringLiteral(R"(\d+)");
    case Shape::money:
        return QStringLiteral(R"([£$€]?\s?[+-]?\d[\d,.]*(?:\s?[£$€])?)");
    case Shape::size:
        return QStringLiteral(R"((?:\d+\s?x\s?)?\d+(?:\.\d+)?\s?(?:cl|ml|litres?|ltr|l))");
    case Shape::words:
        break;
    }
    return kWordsPattern;
}

Shape shapeOf(const QString& segment)
{
    // Digits are tried first because a plain number also fits the money shape. So 12 is digits,
    // 12.50 and £12 are money, 70cl and 6 x 70cl are sizes, and anything else is words. Sizes
    // ignore case here, as the row pattern does when parsePdfSample compiles it.
    static const QRegularExpression digits(QStringLiteral(R"(^\d+$)"));
    static const QRegularExpression money(QStringLiteral(R"(^[£$€]?\s?[+-]?\d[\d,.]*(?:\s?[£$€])?$)"));
    static const QRegularExpression size(QRegularExpression::anchoredPattern(shapePattern(Shape::size)),
        QRegularExpression::CaseInsensitiveOption);
    if (digits.match(segment).hasMatch())
        return Shape::digits;
    if (size.match(segment).hasMatch())
        return Shape::size;
    if (money.match(segment).hasMatch())
        return Shape::money;
    return Shape::words;
}

// The shape covering both.
Shape widened(Shape a, Shape b)
{
    if (a == b)
        return a;
    // Money covers plain digits, so labels 12 and 12.50 widen to money. A size with any other
    // shape has only words in common: 70cl and 12 widen to words.
    const bool numbers = (a == Shape::digits || a == Shape::money) && (b == Shape::digits || b == Shape::money);
    return numbers ? Shape::money : Shape::words;
}

// How two labelled segments are joined on their line.
enum class Join { none, oneBlank, blanks, between };

QString joinPattern(Join join)
{
    // One blank on the labelled line is allowed to grow to several on others, while a wide gap
    // must stay at least two wide, since that is what ends a words segment. Text between two
    // segments is matched lazily, so the next segment is taken at the earliest place it fits.
    switch (join) {
    case Join::none:
        return QStringLiteral(R"(\s*)");
    case Join::oneBlank:
        return QStringLiteral(R"(\s+)");
    case Join::blanks:
        return QStringLiteral(R"(\s{2,})");
    case Join::between:
        break;
    }
    return QStringLiteral(R"(\s+(?:\S+\s+)*?)");
}

// The first segment on a line has Join::none as its joinBefore, and learnRowPattern writes no join
// for it.
struct LearntSegment {
    QString field;
    Shape shape;
    Join joinBefore;
};

// The line's labelled segments in the order they stand on it; samples not found on the
// line, or overlapping one found before, are passed over.
QList<LearntSegment> segmentsOf(const LabelledLine& line)
{
    struct Found {
        qsizetype at;
        qsizetype end;
        QString field;
        QString text;
    };
    QList<Found> found;
    for (const QVariantMap& sample : line.samples) {
        const QString field = sample.value(QStringLiteral("field")).toString();
        const QString text = sample.value(QStringLiteral("text")).toString().trimmed();
        // Only keys that fieldOf knows get through, so "skip" is dropped and every field left can
        // serve as the name of a group in the row pattern.
        if (field.isEmpty() || text.isEmpty() || !fieldOf(field))
            continue;
        const qsizetype at = line.text.indexOf(text);
        if (at < 0)
            continue;
        found.append({at, at + text.size(), field, text});
    }
    // The sort is stable so that of two samples starting at the same place the one labelled first
    // is kept and the other is dropped as overlapping.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
    QList<LearntSegment> segments;
    qsizetype end = -1;
    for (const Found& f : found) {
        // The variable end is where the last kept segment stops. A segment starting exactly there
        // is kept and joined with Join::none.
        if (end >= 0 && f.at < end)
            continue;
        Join join = Join::none;
        if (end >= 0) {
            // In "House Red   12.50" the name ends at 9 and the price starts at 12, so the gap is
            // three blanks and the join is blanks. A gap holding other text is between, however
            // wide it is.
            const QStringView gap = QStringView(line.text).mid(end, f.at - end);
            if (!gap.trimmed().isEmpty())
                join = Join::between;
            else if (gap.size() >= 2)
                join = Join::blanks;
            else if (gap.size() == 1)
                join = Join::oneBlank;
        }
        segments.append({f.field, shapeOf(f.text), join});
        end = f.end;
    }
    return segments;
}

bool sameFieldsAndJoins(const QList<LearntSegment>& a, const QList<LearntSegment>& b)
{
    // Shapes are left out of the comparison because learnRowPattern merges them. Fields, their
    // order and the joins have to agree, since one pattern can hold only one of each.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].field != b[i].field || a[i].joinBefore != b[i].joinBefore)
            return false;
    }
    return true;
}

QString compileProblem(const QRegularExpression& pattern, const QString& what)
{
    return QStringLiteral("The %1 cannot be used: %2 (at character %3).")
        .arg(what, pattern.errorString())
        .arg(pattern.patternErrorOffset());
}

} // namespace

PriceSheetParseResult PriceSheetParseResult::failed(QString message)
{
    // Both counts stay 0 and the products stay empty, so a caller tells this result from a sheet
    // without products by its error alone.
    PriceSheetParseResult result;
    result.error = std::move(message);
    return result;
}

PriceSheetParseResult applyColumnTemplate(
    const QString& priceListId, const QList<QStringList>& rows, const QString& supplierId, const SupplierParsingTemplate& t)
{
    return applyColumnTemplate(priceListId, std::span(rows.constData(), std::size_t(rows.size())), 0, supplierId, t,
        QDateTime::currentDateTime());
}

PriceSheetParseResult applyColumnTemplate(const QString& priceListId, std::span<const QStringList> rows,
    qsizetype firstRow, const QString& supplierId, const SupplierParsingTemplate& t, const QDateTime& importedAt)
{
    if (!t.nameColumn || (!t.priceColumn && !t.bottlePriceColumn))
        return PriceSheetParseResult::failed(QStringLiteral("Name and at least one Price column must be configured."));
    RowReader reader(priceListId, supplierId, RowReader::Prices::caseOrBottle, importedAt);
    const auto count = qsizetype(rows.size());
    // The start is the number of header rows still inside this span. With 3 header rows, a span
    // from row 0 starts at its index 3, one from row 2 at index 1, and one from row 5 at 0. A span
    // that ends within the header reads nothing.
    for (qsizetype i = std::max<qint64>(t.headerRows - firstRow, 0); i < count; ++i) {
        const QStringList& row = rows[std::size_t(i)];
        // The texts must stand in the order of Field, where comments come before pack size. All
        // are views, so a swapped pair would compile and fill the wrong fields.
        reader.read({cellText(row, t.nameColumn), cellText(row, t.codeColumn), cellText(row, t.priceColumn),
            cellText(row, t.bottlePriceColumn), cellText(row, t.rrpColumn), cellText(row, t.commentsColumn),
            cellText(row, t.packSizeColumn), cellText(row, t.unitSizeColumn), cellText(row, t.abvColumn)});
    }
    return reader.result();
}

PriceSheetParseResult joinedParseResults(QList<PriceSheetParseResult> parts)
{
    PriceSheetParseResult joined;
    qsizetype products = 0;
    for (const PriceSheetParseResult& part : std::as_const(parts))
        products += part.products.size();
    // The products are moved, not copied, which is why the parts come by value. The success count
    // is taken from the joined list, so it agrees with the products whatever the parts' own counts
    // were.
    joined.products.reserve(products);
    for (PriceSheetParseResult& part : parts) {
        std::move(part.products.begin(), part.products.end(), std::back_inserter(joined.products));
        joined.failCount += part.failCount;
        if (!joined.error)
            joined.error = std::move(part.error);
    }
    joined.successCount = joined.products.size();
    return joined;
}

PriceSheetParseResult parseCsvBytes(
    const QByteArray& bytes, const QString& priceListId, const QString& supplierId, const SupplierParsingTemplate& t)
{
    QList<QStringList> rows;
    try {
        rows = readCsvFile(bytes, UnclosedQuote::readAsText);
    } catch (const Error& e) {
        // A CSV that cannot be read becomes a result with a message, whereas parseExcelBytes lets
        // the reader's error go through to its caller.
        return PriceSheetParseResult::failed(e.message());
    }
    return applyColumnTemplate(priceListId, rows, supplierId, t);
}

PriceSheetParseResult parseExcelBytes(const QByteArray& bytes, const QString& priceListId,
    const std::optional<QString>& sheetName, const QString& supplierId, const SupplierParsingTemplate& t)
{
    const QStringList names = xlsxSheetNames(bytes);
    // This test has to come before the name is chosen: value_or evaluates names.first() even when
    // a sheet is named, and first() needs a list that is not empty.
    if (names.isEmpty())
        return {};
    const QString name = sheetName.value_or(names.first());
    if (!names.contains(name))
        return PriceSheetParseResult::failed(QStringLiteral("Sheet \"%1\" not found.").arg(name));
    return applyColumnTemplate(priceListId, readXlsxSheet(bytes, name), supplierId, t);
}

QStringList excelSheetNames(const QByteArray& bytes) { return xlsxSheetNames(bytes); }

QStringList extractPdfText(const QByteArray& pdf, qsizetype mostBytes)
{
    // The size is checked before the bytes reach Poppler, so an oversized file costs no parsing.
    if (pdf.size() > mostBytes)
        throw Error(kFileTooLargeMessage);
    const platform::PopplerDocument document = platform::loadPopplerDocument(pdf);
    // A document still locked needs a password, and is refused with the same message as one that
    // did not load.
    if (!document || document->isLocked())
        throw Error(QStringLiteral("The PDF could not be read."));
    QList<QList<PlacedWord>> pages;
    for (int i = 0; i < document->numPages(); ++i) {
        QList<PlacedWord> words;
        if (const std::unique_ptr<Poppler::Page> page = document->page(i)) {
            for (const std::unique_ptr<Poppler::TextBox>& box : page->textList())
                words.append({box->text(), box->boundingBox()});
        }
        // A page that does not load is added without words, so the pages keep their order and
        // number. One column width is worked out from all pages and used for each, so character
        // positions can be compared between them.
        pages.append(std::move(words));
    }
    return layoutPageTexts(pages, layoutColumnWidth(pages));
}

QList<qint64> detectColumnBoundaries(const QStringList& lines)
{
    const QStringList looked = lines.mid(0, 40);
    if (looked.isEmpty())
        return {};
    qsizetype width = 0;
    for (const QString& line : looked)
        width = std::max(width, line.size());
    // Counts, for each character position, the lines that have something other than a space there.
    // A position past a line's end is not counted, so short and empty lines raise its blank share.
    QList<qsizetype> textAt(width, 0);
    for (const QString& line : looked) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line.at(i) != u' ')
                ++textAt[i];
        }
    }
    QList<qint64> boundaries{0};
    bool inGap = false;
    for (qsizetype i = 1; i < width; ++i) {
        // For "Gin  12" and "Rum  15", positions 3 and 4 are blank in both lines and text resumes
        // at 5, which gives the boundaries 0 and 5. A blank between words seldom falls at one
        // position in enough lines to pass the limit. A gap running to the end adds no boundary,
        // while a common indent of four gives both 0 and 4.
        const double blankShare = 1.0 - double(textAt[i]) / double(looked.size());
        if (blankShare > 0.7) {
            inGap = true;
        } else if (inGap) {
            boundaries.append(i);
            inGap = false;
        }
    }
    return boundaries;
}

PriceSheetParseResult parsePdfColumns(
    const QStringList& pageTexts, const QString& priceListId, const QString& supplierId, const SupplierParsingTemplate& t)
{
    if (!t.columnBoundaries || !t.columnFields || t.columnBoundaries->size() < 2)
        return PriceSheetParseResult::failed(QStringLiteral("Column boundaries not configured."));
    QList<qsizetype> boundaries;
    // The clamp keeps each boundary usable as a character position: a negative one becomes 0, and
    // one past the line's end yields an empty piece.
    for (const qint64 b : *t.columnBoundaries)
        boundaries.append(qsizetype(std::clamp<qint64>(b, 0, std::numeric_limits<int>::max())));
    std::sort(boundaries.begin(), boundaries.end());
    // Fields pair with the sorted boundaries by position, and a surplus on either side has no
    // column.
    const qsizetype columns = std::min(boundaries.size(), t.columnFields->size());
    QList<std::optional<Field>> fields;
    for (qsizetype k = 0; k < columns; ++k)
        fields.append(fieldOf(t.columnFields->at(k)));

    RowReader reader(priceListId, supplierId, RowReader::Prices::caseOnly);
    // The header count runs over the whole document, not per page, and blank lines do not use it
    // up.
    qint64 headerLeft = std::max<qint64>(t.headerRows, 0);
    forEachLine(pageTexts, [&](QStringView line) {
        if (line.trimmed().isEmpty())
            return;
        if (headerLeft > 0) {
            --headerLeft;
            return;
        }
        RowTexts row;
        for (qsizetype k = 0; k < columns; ++k) {
            if (!fields[k])
                continue;
            const qsizetype from = boundaries[k];
            QStringView piece;
            if (from < line.size()) {
                // The next boundary ends a column even when it has no field itself. With
                // boundaries 0, 20 and 40 and the fields name and price, the price is cut from 20
                // to 40 and text from 40 on is unread. When two columns share a field, the later
                // piece replaces the earlier.
                const qsizetype to = k + 1 < boundaries.size() ? std::min(boundaries[k + 1], line.size()) : line.size();
                piece = line.mid(from, to - from).trimmed();
            }
            row[*fields[k]] = piece;
        }
        reader.read(row);
    });
    return reader.result();
}

QMap<QString, QString> generatePatternsFromSamples(const QList<QVariantMap>& samples)
{
    QMap<QString, QStringList> texts;
    for (const QVariantMap& sample : samples) {
        const QString field = sample.value(QStringLiteral("field")).toString();
        const QString text = sample.value(QStringLiteral("text")).toString().trimmed();
        if (field.isEmpty() || text.isEmpty())
            continue;
        // Samples 2.50 and 3.00 of one field become 2\.50|3\.00, so the pattern finds only texts
        // that were labelled, unlike the general shapes of learnRowPattern.
        texts[field].append(literalPattern(text));
    }
    QMap<QString, QString> patterns;
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        patterns.insert(it.key(), it.value().join(u'|'));
    return patterns;
}

QString learnRowPattern(const QList<LabelledLine>& lines)
{
    QList<LearntSegment> learnt;
    for (const LabelledLine& line : lines) {
        const QList<LearntSegment> segments = segmentsOf(line);
        if (segments.isEmpty())
            continue;
        // The first line with a segment found sets the fields, their order and the joins. A later
        // line that differs in any of these is passed over and changes nothing.
        if (learnt.isEmpty()) {
            learnt = segments;
        } else if (sameFieldsAndJoins(learnt, segments)) {
            for (qsizetype i = 0; i < learnt.size(); ++i)
                learnt[i].shape = widened(learnt[i].shape, segments[i].shape);
        }
    }
    if (learnt.isEmpty())
        return {};
    // A field labelled twice on the line is read from its last segment.
    QString pattern = QStringLiteral(R"((?<!\S))");
    for (qsizetype i = 0; i < learnt.size(); ++i) {
        const LearntSegment& segment = learnt[i];
        if (i > 0)
            pattern += joinPattern(segment.joinBefore);
        // Two groups of one name would stop the pattern from compiling, so the earlier segments of
        // a repeated field get a group that captures nothing. They still have to match.
        const bool lastOfField = std::none_of(learnt.cbegin() + i + 1, learnt.cend(),
            [&](const LearntSegment& later) { return later.field == segment.field; });
        pattern += (lastOfField ? QStringLiteral("(?<%1>").arg(segment.field) : QStringLiteral("(?:"))
            + shapePattern(segment.shape) + u')';
    }
    // The two look-arounds make a match start and end at a blank or at the line's edge, so a
    // digits segment cannot match just the 12 of 12.50. For a name and a price three blanks apart
    // the whole reads: name group, \s{2,}, price group.
    return pattern + QStringLiteral(R"((?!\S))");
}

PriceSheetParseResult parsePdfSample(
    const QStringList& pageTexts, const QString& priceListId, const QString& supplierId, const SupplierParsingTemplate& t)
{
    if (!t.generatedRowPattern || !t.generatedFieldPatterns)
        return PriceSheetParseResult::failed(QStringLiteral("Sample patterns not configured."));
    const QRegularExpression rowPattern(*t.generatedRowPattern, QRegularExpression::CaseInsensitiveOption);
    if (!rowPattern.isValid())
        return PriceSheetParseResult::failed(compileProblem(rowPattern, QStringLiteral("sample row pattern")));
    const QStringList groups = rowPattern.namedCaptureGroups();

    // Each field from the row pattern's group of its name, else from its own pattern.
    struct FieldSource {
        Field field;
        bool fromGroup = false;
        QRegularExpression pattern;
    };
    QList<FieldSource> sources;
    // All patterns are compiled before the first line is read, so a bad one gives a message and no
    // partial result. A field with neither a group nor a pattern gets no source and its text stays
    // empty.
    for (int f = 0; f < kFieldCount; ++f) {
        const QString& key = kFieldKeys[f];
        if (groups.contains(key)) {
            sources.append({Field(f), true, {}});
        } else if (t.generatedFieldPatterns->contains(key)) {
            QRegularExpression pattern(t.generatedFieldPatterns->value(key), QRegularExpression::CaseInsensitiveOption);
            if (!pattern.isValid())
                return PriceSheetParseResult::failed(compileProblem(pattern, QStringLiteral("sample pattern of \"%1\"").arg(key)));
            sources.append({Field(f), false, std::move(pattern)});
        }
    }

    RowReader reader(priceListId, supplierId, RowReader::Prices::caseOnly);
    forEachLine(pageTexts, [&](QStringView line) {
        // A line the row pattern does not match is passed over without being counted, so failCount
        // covers only matched lines with a name and no case price.
        const QRegularExpressionMatch lineMatch = rowPattern.match(line);
        if (!lineMatch.hasMatch())
            return;
        RowTexts row;
        for (const FieldSource& source : sources) {
            if (source.fromGroup)
                row[source.field] = lineMatch.capturedView(kFieldKeys[source.field]).trimmed();
            else
                row[source.field] = source.pattern.match(line).capturedView(0).trimmed();
        }
        reader.read(row);
    });
    return reader.result();
}

} // namespace ravelin
