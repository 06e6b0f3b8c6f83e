/*
 * Supplies the steps around the price-sheet parser: files and pasted text become tables or CSV,
 * headings become column choices, PDF lines become preview cells, and counts become messages.
 * Table rows reach the parser through applyColumnTemplate, either whole in readTableColumns or in
 * pieces in readCsvTableMapped, which shares a long CSV among threads and reads it whole again
 * when the pieces do not fit together. The PDF helpers work on page texts and cut them at column
 * boundaries. Nothing is remembered between calls.
 */
#include "utils/suppliers/price_sheet_sources.h"

#include "utils/counted.h"
#include "utils/export_service/csv_text.h"
#include "utils/suppliers/price_sheet_parser.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/export_service/xlsx_reader.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <span>
#include <utility>

namespace ravelin {

namespace {

// A pasted cell as one CSV cell: quoted when it holds a comma, a quote or a line end of
// any kind (a carriage return alone ends a CSV row too).
QString pastedCsvField(const QString& cell)
{
    // The cell 6" tall becomes "6"" tall", with its own quote doubled; a cell with none of the
    // four characters is returned as it is.
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r')))
        return cell;
    QString quoted = cell;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QString priceSheetExtension(const QString& fileName)
{
    // Prices.CSV gives csv. A name without a point is returned whole in lower case, and one ending
    // in a point gives empty text, which isCsvPriceSheet takes as CSV.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
}

bool isCsvPriceSheet(const QString& extension) { return extension.isEmpty() || extension == QLatin1String("csv"); }

// An unclosed quote is read as in parseCsvBytes, so both find the same rows in a file. An error of
// the reader is not caught here.
PriceSheetTable readCsvTable(const QByteArray& bytes) { return {{}, readCsvFile(bytes, UnclosedQuote::readAsText)}; }

PriceSheetTable readWorkbookTable(const QByteArray& bytes, const std::optional<QString>& sheetName)
{
    PriceSheetTable table{xlsxSheetNames(bytes), {}};
    const QString name = sheetName.value_or(table.sheets.value(0));
    // A name the workbook lacks leaves the rows empty but still returns the sheet names, where
    // parseExcelBytes would give a message.
    if (table.sheets.contains(name))
        table.rows = readXlsxSheet(bytes, name);
    return table;
}

QList<QStringList> previewRowsOf(const QList<QStringList>& rows) { return rows.mid(0, kPriceSheetPreviewRows); }

PriceSheetParseResult readTableColumns(const PriceSheetTable& table, bool workbook, const QString& priceListId,
    const QString& supplierId, const SupplierParsingTemplate& t)
{
    // A CSV table has no sheets either, so the flag is needed to tell it from an empty workbook.
    // The empty result comes before the template is checked, as in parseExcelBytes.
    if (workbook && table.sheets.isEmpty())
        return {};
    return applyColumnTemplate(priceListId, table.rows, supplierId, t);
}

PriceSheetTableMapped readCsvTableMapped(const QByteArray& bytes, const QString& priceListId, const QString& supplierId,
    const SupplierParsingTemplate& t, QThreadPool* pool)
{
    // The size is checked before decoding. The time is then taken once and handed to every piece,
    // so products mapped on different threads carry the same importedAt.
    requireReadableFileSize(bytes.size());
    const QString text = decodeOutsideText(bytes);
    const QDateTime importedAt = QDateTime::currentDateTime();
    // Each piece starts at a line start; a later one is past the header rows, which
    // is checked once the first piece's rows are counted. A piece not yet begun when
    // it is waited for is read by the waiting thread.
    QList<qsizetype> starts{0};
    const qsizetype pieces = pool == nullptr
        ? 1
        : std::clamp<qsizetype>(text.size() / kPriceSheetCharsPerPiece, 1, std::max(pool->maxThreadCount(), 1));
    for (qsizetype k = 1; k < pieces; ++k) {
        // The text is aimed at in equal parts and each aim moves on to a line start: 1000
        // characters in 4 pieces aim at 250, 500 and 750. When one long row makes two aims land on
        // the same start, the second is dropped, so there may be fewer pieces than planned.
        const qsizetype start = csvLineStartAfter(text, text.size() * k / pieces);
        if (start > starts.last() && start < text.size())
            starts.append(start);
    }
    struct Piece {
        CsvPiece read;
        PriceSheetParseResult mapped;
    };
    // Everything is captured by value, so a piece run on another thread does not depend on this
    // function's variables.
    const auto readPiece = [text, starts, priceListId, supplierId, t, importedAt](qsizetype k) {
        Piece piece;
        piece.read = csvPieceRows(text, starts.at(k), k + 1 < starts.size() ? starts.at(k + 1) : text.size());
        // A later piece cannot know its true row number yet, so it passes the header row count as
        // its first row, which makes applyColumnTemplate skip nothing in it.
        piece.mapped = applyColumnTemplate(priceListId, std::span(piece.read.rows.constData(), std::size_t(piece.read.rows.size())),
            k == 0 ? 0 : std::max<qint64>(t.headerRows, 0), supplierId, t, importedAt);
        return piece;
    };
    QList<QFuture<Piece>> others;
    for (qsizetype k = 1; k < starts.size(); ++k)
        others.append(QtConcurrent::run(pool, readPiece, k));
    // The calling thread reads the first piece while the pool works on the others. The results are
    // collected in the order of the starts, which keeps the rows in file order.
    QList<Piece> read{readPiece(0)};
    for (QFuture<Piece>& other : others) {
        other.waitForFinished();
        read.append(other.takeResult());
    }
    // A piece was read as the whole text is read there only if the one before it ended
    // where it began, with no quote read as text; else the text is read whole.
    bool joinable = read.size() == 1 || read.first().read.rows.size() >= t.headerRows;
    // A quoted cell with a line break across a border makes the earlier piece end past the next
    // start, and the two differ. The last piece's clean flag is not looked at, since no piece
    // depends on it.
    for (qsizetype k = 1; k < read.size() && joinable; ++k)
        joinable = read.at(k - 1).read.end == starts.at(k) && read.at(k - 1).read.clean;
    PriceSheetTableMapped table;
    if (!joinable) {
        table.table.rows = csvToRows(text, UnclosedQuote::readAsText);
        table.mapped = readTableColumns(table.table, false, priceListId, supplierId, t);
        return table;
    }
    QList<PriceSheetParseResult> results;
    for (Piece& piece : read) {
        table.table.rows.append(std::move(piece.read.rows));
        results.append(std::move(piece.mapped));
    }
    table.mapped = joinedParseResults(std::move(results));
    return table;
}

qsizetype widestRow(const QList<QStringList>& rows)
{
    qsizetype widest = 0;
    for (const QStringList& row : rows)
        widest = std::max(widest, row.size());
    return widest;
}

std::optional<QString> pastedTextAsCsv(const QString& pasted)
{
    const QString trimmed = pasted.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Empty lines are dropped. If no line has a tab the trimmed text goes back unchanged, to be
    // read as CSV already. Otherwise every line is split at tabs, and a cell such as Red, dry is
    // quoted so that its comma does not start a new column.
    const QStringList lines = trimmed.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (std::none_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.contains(QLatin1Char('\t')); }))
        return trimmed;
    QStringList csv;
    for (QString line : lines) {
        // A line of a CRLF paste ends in its carriage return, which is no part of a cell.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        QStringList fields;
        for (const QString& cell : line.split(QLatin1Char('\t')))
            fields << pastedCsvField(cell);
        csv << fields.join(QLatin1Char(','));
    }
    return csv.join(QLatin1Char('\n'));
}

QStringList sampleSegments(const QString& sampleLines)
{
    // Only two or more blanks part segments, so "House Red   75cl  12.50" gives House Red, 75cl
    // and 12.50.
    static const QRegularExpression wideGap(QStringLiteral(R"(\s{2,})"));
    QStringList segments;
    for (const QString& line : sampleLines.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        for (const QString& piece : line.split(wideGap)) {
            const QString segment = piece.trimmed();
            if (!segment.isEmpty())
                segments << segment;
        }
    }
    return segments;
}

QStringList pdfLines(const QStringList& pageTexts)
{
    QStringList lines;
    for (const QString& page : pageTexts)
        lines << page.split(QLatin1Char('\n'));
    return lines;
}

QString pdfSampleLine(const QStringList& pageTexts)
{
    // The second non-blank line is used, which steps over one heading line. With fewer than two
    // such lines the result is empty.
    int seen = 0;
    for (const QString& line : pdfLines(pageTexts)) {
        if (!line.trimmed().isEmpty() && ++seen == 2)
            return line;
    }
    return {};
}

QStringList cutAtBoundaries(const QString& line, const QList<qint64>& boundaries)
{
    QStringList pieces;
    for (qsizetype k = 0; k < boundaries.size(); ++k) {
        const qint64 start = boundaries.at(k);
        // Every boundary gives a piece, even an empty one, so a piece's index is its column's
        // index. With 0, 10 and 30 on a line of 20 characters the pieces are 0 to 10, 10 to 20 and
        // empty. The boundaries are used in the order given, not sorted as parsePdfColumns does.
        const qint64 end = std::min<qint64>(k + 1 < boundaries.size() ? boundaries.at(k + 1) : line.size(), line.size());
        pieces << (start >= line.size() || end <= start ? QString() : line.mid(start, end - start).trimmed());
    }
    return pieces;
}

QList<QStringList> pdfColumnRows(const QStringList& pageTexts, const QList<qint64>& boundaries, qsizetype most)
{
    QList<QStringList> rows;
    for (const QString& line : pdfLines(pageTexts)) {
        // The limit counts rows kept, so blank lines do not use it up.
        if (rows.size() >= most)
            break;
        if (!line.trimmed().isEmpty())
            rows.append(cutAtBoundaries(line, boundaries));
    }
    return rows;
}

QStringList columnAssignmentLabels(const QList<qint64>& boundaries, const QString& sampleLine)
{
    QStringList labels;
    const QStringList pieces = cutAtBoundaries(sampleLine, boundaries);
    // Columns are numbered from 0. The cell's text is put in last, so a %1 inside it is not taken
    // for a placeholder.
    for (qsizetype k = 0; k < pieces.size(); ++k)
        labels << QStringLiteral("Col %1: \"%2\"").arg(k).arg(pieces.at(k));
    return labels;
}

QStringList assignColumnField(QStringList assignments, qsizetype column, const std::optional<QString>& field)
{
    // Columns before the chosen one that have no entry yet are filled with skip: one assignment
    // and column 3 give a list of four. The column must not be negative.
    while (assignments.size() <= column)
        assignments << priceSheetField::kSkip;
    assignments[column] = field.value_or(priceSheetField::kSkip);
    return assignments;
}

namespace {

// A header or label as compared: lower case, blanks made one, without a trailing "*"
// or ":".
QString headerWords(QString text)
{
    // The marks are removed in a loop with a trim each time, so "Case  Price *:" loses the colon,
    // then the star and its blank, and ends as "case price".
    text = text.simplified().toLower();
    while (text.endsWith(u'*') || text.endsWith(u':'))
        text = text.chopped(1).trimmed();
    return text;
}

} // namespace

std::optional<HeaderColumns> columnsFromHeaders(const QList<QStringList>& rows, const QList<FieldLabel>& labels)
{
    using namespace priceSheetField;
    QHash<QString, QString> keyOf;
    for (const FieldLabel& field : labels)
        keyOf.insert(headerWords(field.label), field.key);
    // Only the first ten rows are searched. Each row starts with nothing found, so headings spread
    // over two rows are not put together.
    const qsizetype looked = std::min<qsizetype>(rows.size(), 10);
    for (qsizetype r = 0; r < looked; ++r) {
        HeaderColumns found;
        const QStringList& row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            const auto key = keyOf.constFind(headerWords(row.at(c)));
            // When a heading occurs twice, the leftmost column keeps the field.
            if (key != keyOf.cend() && !found.columns.contains(*key))
                found.columns.insert(*key, c);
        }
        // The demand is the one applyColumnTemplate makes of a template, a name and one of the two
        // prices, so a title row is not mistaken for headings. Headings in the third row give
        // headerRows 3, which skips the titles above them too.
        if (found.columns.contains(kName) && (found.columns.contains(kPrice) || found.columns.contains(kBottlePrice))) {
            found.headerRows = r + 1;
            return found;
        }
    }
    return std::nullopt;
}

QString archiveCandidatesTitle(qsizetype count)
{
    return QStringLiteral("Archive %1 missing product%2?").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

QString priceSheetImportSummary(qint64 parsed, qint64 skipped, qsizetype priceChanges, qsizetype archived)
{
    QString summary = counted(parsed, QStringLiteral("product"), QStringLiteral("products")) + QStringLiteral(" imported");
    // The imported count is shown even when it is 0; each later part appears only from 1 up.
    if (skipped >= 1)
        summary += QStringLiteral(", ") + counted(skipped, QStringLiteral("row"), QStringLiteral("rows")) + QStringLiteral(" skipped");
    if (priceChanges >= 1)
        summary += QStringLiteral(" \u00b7 %1 price change%2 logged").arg(priceChanges).arg(priceChanges == 1 ? QString() : QStringLiteral("s"));
    if (archived >= 1)
        summary += QStringLiteral(" \u00b7 %1 archived").arg(archived);
    return summary;
}

QString newPriceListLabel(bool pasted, const QString& fileName, QDate today)
{
    const QString date = today.toString(QStringLiteral("yyyy-MM-dd"));
    // Pasted text is labelled by date even if a file name is given, and a file name is used
    // without the date.
    if (pasted)
        return QStringLiteral("Pasted import ") + date;
    return fileName.isEmpty() ? QStringLiteral("Import ") + date : fileName;
}

} // namespace ravelin
