/*
 * Checks the CSV readers against a plain one written here that takes a character at a time.
 * csvToRows and csvPieceRows are compared with it directly, csvToRowsInPieces with csvToRows.
 * csvReadingOf() turns either outcome, rows or error, into one string, so that failures are
 * compared just as results are. The texts are random marks or mutations of a sample, drawn from
 * fixed seeds.
 */
#include "fuzz/mutations.h"
#include "platform/error.h"
#include "utils/export_service/csv_text.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <limits>
#include <utility>

using namespace ravelin;
using ravelin::test::mutated;
using ravelin::test::onEveryCore;

namespace {

// The rows as a reader of one character at a time reads them, the plainest reading of
// the dialect csvToRows documents, which reads whole runs at once.
CsvPiece rowsOneCharacterAtATime(const QString& text, qsizetype begin, qsizetype stopAt, UnclosedQuote unclosed)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    // Set once a quote proves never to be closed; from there on every quote is plain text, and the
    // piece is reported as not clean.
    bool quotesAreText = false;
    bool rowStarted = false;
    int line = 1;
    int quoteLine = 0;
    qsizetype quoteAt = 0;
    const qsizetype n = text.size();
    for (qsizetype i = begin; i < n; ++i) {
        const QChar c = text.at(i);
        const bool lineEnd = c == u'\n' || c == u'\r';
        // A carriage return with a line feed counts as one line end, also inside a quoted cell.
        if (lineEnd && c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        if (lineEnd)
            ++line;
        if (quoted) {
            // A doubled quote inside a quoted cell stands for one, so "a""b" reads as a"b.
            if (c == u'"' && i + 1 < n && text.at(i + 1) == u'"') {
                cell += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                cell += lineEnd ? QChar(u'\n') : c;
            }
            // The text ended inside a quoted cell, so reading goes back to just after the opening
            // quote and keeps that quote as text. For x,"a,b the cells become x, "a and b. No cell
            // or row was added since the quote, so there is nothing to undo.
            if (quoted && i + 1 >= n && unclosed == UnclosedQuote::readAsText) {
                quoted = false;
                quotesAreText = true;
                cell = QStringLiteral("\"");
                line = quoteLine;
                i = quoteAt;
            }
        } else if (lineEnd) {
            row.append(std::exchange(cell, QString()));
            rows.append(std::exchange(row, QStringList()));
            rowStarted = false;
            // Stops only at the end of a row, so a row that begins before stopAt is read whole and
            // the returned end is where the next row begins.
            if (i + 1 >= stopAt)
                return {rows, i + 1, !quotesAreText};
        } else {
            rowStarted = true;
            if (c == u',') {
                // The reset leaves a null string, so a cell that gets no characters stays null,
                // which csvReadingOf() shows apart from an empty one.
                row.append(std::exchange(cell, QString()));
            } else if (c == u'"' && cell.isEmpty() && !quotesAreText) {
                // A quote opens a quoted cell only while the cell is empty; 5" tall keeps its
                // quote as text.
                quoted = true;
                quoteLine = line;
                quoteAt = i;
            } else {
                cell += c;
            }
        }
    }
    // Reached when the opening quote is the very last character: the loop ends before it can go
    // back, and the cell is just that quote.
    if (quoted && unclosed == UnclosedQuote::readAsText) {
        quoted = false;
        cell += u'"';
    }
    if (quoted)
        throw Error(QStringLiteral("The CSV file has a quoted cell, starting on line %1, that is never closed.").arg(quoteLine));
    // A last row without a line end still counts, while a text that ends with a line end gets no
    // extra empty row.
    if (rowStarted) {
        row.append(cell);
        rows.append(row);
    }
    return {rows, n, !quotesAreText};
}

// The rows, or the failure's message; an empty cell null or not as it was read.
QString csvReadingOf(const std::function<QList<QStringList>()>& read)
{
    // An Error becomes part of the reading, so two readers agree on a failure only if their
    // messages match, line number included.
    try {
        QString shown;
        for (const QStringList& row : read()) {
            for (const QString& cell : row)
                shown += (cell.isNull() ? QStringLiteral("<null>") : u'[' + cell + u']') + u',';
            shown += u'\n';
        }
        return shown;
    } catch (const Error& e) {
        return QStringLiteral("failed: ") + e.message();
    }
}

QString csvTextOf(std::mt19937& random)
{
    // A small alphabet makes quotes, commas and line ends meet often; commas and quotes are listed
    // twice to come up more.
    static const char16_t kMarks[] = u"ab,,\"\"\r\n é";
    QString text;
    // The size less one leaves out the literal's closing null character.
    for (int i = int(random() % 40); i > 0; --i)
        text += QChar(kMarks[random() % (std::size(kMarks) - 1)]);
    return text;
}

const QByteArray kCsvReaderSample = "Date,Description,Amount\r\n05/03/2024,\"TESCO, \"\"EXTRA\"\"\",-12.50\r\n"
                                    "06/03/2024,\"two\r\nlines\",3\n07/03/2024,5\" tall,,\r";

// Random and mutated texts, whole and in pieces, in both quote modes: csvToRows and
// csvPieceRows read each as the reader of one character at a time does.
TEST(CsvReader, ReadsEveryTextAsTheReaderOfOneCharacterAtATime)
{
    std::atomic<int> differing{0};
    onEveryCore(400'000, 20250611u, [&](std::mt19937& random) {
        const QString text = random() % 2 ? csvTextOf(random) : QString::fromUtf8(mutated(kCsvReaderSample, random));
        constexpr qsizetype kAll = std::numeric_limits<qsizetype>::max();
        for (const UnclosedQuote unclosed : {UnclosedQuote::fails, UnclosedQuote::readAsText}) {
            if (csvReadingOf([&] { return csvToRows(text, unclosed); })
                != csvReadingOf([&] { return rowsOneCharacterAtATime(text, 0, kAll, unclosed).rows; }))
                ++differing;
        }
        // The start can fall anywhere, even in the middle of a quoted cell or at the end of the
        // text, and stopAt can lie before the start or past the end.
        const qsizetype begin = qsizetype(random() % quint32(text.size() + 1));
        const qsizetype stopAt = qsizetype(random() % quint32(text.size() + 2));
        const CsvPiece piece = csvPieceRows(text, begin, stopAt);
        const CsvPiece expected = rowsOneCharacterAtATime(text, begin, stopAt, UnclosedQuote::readAsText);
        if (piece.end != expected.end || piece.clean != expected.clean
            || csvReadingOf([&] { return piece.rows; }) != csvReadingOf([&] { return expected.rows; }))
            ++differing;
    });
    EXPECT_EQ(differing.load(), 0);
}

// The same texts read in pieces of a few characters on a pool read as the whole does,
// failing alike.
TEST(CsvReader, ReadsInPiecesAsTheWhole)
{
    QThreadPool pool;
    pool.setMaxThreadCount(3);
    std::atomic<int> differing{0};
    onEveryCore(20'000, 20250612u, [&](std::mt19937& random) {
        const QString text = random() % 2 ? csvTextOf(random) : QString::fromUtf8(mutated(kCsvReaderSample, random));
        // Pieces of 1 to 12 characters put the cuts inside quoted cells and between a carriage
        // return and its line feed.
        const qsizetype each = qsizetype(1 + random() % 12);
        for (const UnclosedQuote unclosed : {UnclosedQuote::fails, UnclosedQuote::readAsText}) {
            if (csvReadingOf([&] { return csvToRowsInPieces(text, &pool, each, unclosed); })
                != csvReadingOf([&] { return csvToRows(text, unclosed); }))
                ++differing;
        }
    });
    EXPECT_EQ(differing.load(), 0);
}

} // namespace
