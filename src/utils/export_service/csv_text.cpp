#include "utils/export_service/csv_text.h"

#include "platform/error.h"
#include "utils/export_service/file_read_limits.h"

#include <QFuture>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace ravelin {

namespace {

bool startsLikeAFormula(const QString& text)
{
    return !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front());
}

QString quoted(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString doubled = text;
    doubled.replace(u'"', QStringLiteral("\"\""));
    return u'"' + doubled + u'"';
}

} // namespace

CsvCell CsvCell::outside(QString text)
{
    CsvCell cell;
    cell.value_ = Outside{std::move(text)};
    return cell;
}

QString CsvCell::text() const
{
    struct Visitor {
        QString operator()(std::monostate) const { return QStringLiteral("null"); }
        QString operator()(const QString& text) const { return text; }
        QString operator()(const Outside& outside) const
        {
            return startsLikeAFormula(outside.text) ? u'\'' + outside.text : outside.text;
        }
        QString operator()(qint64 number) const { return QString::number(number); }
        QString operator()(double number) const { return csvNumber(number); }
    };
    return std::visit(Visitor{}, value_);
}

// Positional between 1e-6 and 1e21, exponent form outside, as a script engine writes
// numbers; the digits are the shortest that read back to the same value.
QString csvNumber(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const QString scientific = QString::fromLatin1(buffer, result.ptr - buffer);
    const qsizetype e = scientific.indexOf(u'e');
    const bool negative = scientific.startsWith(u'-');
    QString digits = scientific.left(e).remove(u'-').remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    const QString sign = negative ? QStringLiteral("-") : QString();
    const double magnitude = std::fabs(value);
    if (magnitude != 0 && (magnitude >= 1e21 || magnitude < 1e-6)) {
        const QString mantissa = digits.size() > 1 ? digits.left(1) + u'.' + digits.mid(1) : digits;
        return sign + mantissa + u'e' + (exponent < 0 ? u'-' : u'+') + QString::number(std::abs(exponent));
    }
    if (exponent < 0)
        return sign + QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    if (digits.size() <= exponent + 1)
        return sign + digits + QString(exponent + 1 - digits.size(), u'0') + QStringLiteral(".0");
    return sign + digits.left(exponent + 1) + u'.' + digits.mid(exponent + 1);
}

QString rowsToCsv(const QList<CsvRow>& rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const CsvRow& row : rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const CsvCell& cell : row)
            cells.append(quoted(cell.text()));
        lines.append(cells.join(u','));
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString decodeOutsideText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

namespace {

bool isCsvLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// Where the run of characters from `at` that holds none of a cell's marks ends: the next
// comma or line end, and the next double quote too when `quotes` (inside a quoted cell,
// where commas mark nothing, `quotes` and no commas).
template <bool commas, bool quotes>
qsizetype csvRunEnd(const char16_t* s, qsizetype at, qsizetype n)
{
    while (at < n) {
        const char16_t c = s[at];
        if (isCsvLineEnd(c) || (commas && c == u',') || (quotes && c == u'"'))
            return at;
        ++at;
    }
    return n;
}

// The text s[from, to) added to the cell: the run as the cell's whole text when the cell
// is still empty, so that a cell read at once is allocated once at its size.
void addToCell(QString& cell, const char16_t* s, qsizetype from, qsizetype to)
{
    if (from == to)
        return;
    if (cell.isEmpty())
        cell = QString(reinterpret_cast<const QChar*>(s + from), to - from);
    else
        cell.append(reinterpret_cast<const QChar*>(s + from), to - from);
}

// The rows from `begin` on, read as if a row began there outside any quote, up to and
// including the first that ends at or past `stopAt`. Each run of plain characters is
// taken at once: a cell's text, a quoted cell's up to its next quote or line end.
CsvPiece readCsvRows(const QString& text, qsizetype begin, qsizetype stopAt, UnclosedQuote unclosed)
{
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false; // inside a quoted cell
    bool quotesAreText = false; // after an unclosed quote read again as text
    bool rowStarted = false;
    qsizetype cellsOfLastRow = 0;
    int line = 1;
    int quoteLine = 0;
    // Where the open quoted cell began, to read it again as text. Nothing but the cell
    // changes while it is open.
    qsizetype quoteAt = 0;
    const char16_t* s = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    // Past the line end at `at` (CR LF as one).
    const auto pastLineEnd = [&](qsizetype at) {
        ++line;
        return s[at] == u'\r' && at + 1 < n && s[at + 1] == u'\n' ? at + 2 : at + 1;
    };
    qsizetype i = begin;
    while (i < n) {
        if (quoted) {
            const qsizetype runEnd = csvRunEnd<false, true>(s, i, n);
            addToCell(cell, s, i, runEnd);
            i = runEnd;
            if (i < n) {
                if (s[i] != u'"') {
                    i = pastLineEnd(i);
                    cell += u'\n';
                } else if (i + 1 < n && s[i + 1] == u'"') {
                    cell += u'"';
                    i += 2;
                } else {
                    quoted = false;
                    ++i;
                }
            }
            if (quoted && i >= n && unclosed == UnclosedQuote::readAsText) {
                // Read again from the quote, as text.
                quoted = false;
                quotesAreText = true;
                cell = QStringLiteral("\"");
                line = quoteLine;
                i = quoteAt + 1;
            }
            continue;
        }
        const char16_t c = s[i];
        if (isCsvLineEnd(c)) {
            i = pastLineEnd(i);
            row.append(std::exchange(cell, QString()));
            cellsOfLastRow = row.size();
            rows.append(std::exchange(row, QStringList()));
            rowStarted = false;
            if (i >= stopAt)
                return {std::move(rows), i, !quotesAreText};
            continue;
        }
        if (!rowStarted)
            row.reserve(cellsOfLastRow);
        rowStarted = true;
        if (c == u',') {
            row.append(std::exchange(cell, QString()));
            ++i;
        } else if (c == u'"' && cell.isEmpty() && !quotesAreText) {
            quoted = true;
            quoteLine = line;
            quoteAt = i;
            ++i;
        } else {
            // The cell is not empty after its first character, so a quote in the run
            // is kept as written.
            const qsizetype runEnd = csvRunEnd<true, false>(s, i + 1, n);
            addToCell(cell, s, i, runEnd);
            i = runEnd;
        }
    }
    if (quoted && unclosed == UnclosedQuote::readAsText) {
        // A quote opening the last character of the text.
        quoted = false;
        cell += u'"';
    }
    if (quoted)
        throw Error(QStringLiteral("The CSV file has a quoted cell, starting on line %1, that is never closed.").arg(quoteLine));
    if (rowStarted) {
        row.append(cell);
        rows.append(row);
    }
    return {std::move(rows), n, !quotesAreText};
}

} // namespace

QList<QStringList> csvToRows(const QString& text, UnclosedQuote unclosed)
{
    return readCsvRows(text, 0, std::numeric_limits<qsizetype>::max(), unclosed).rows;
}

CsvPiece csvPieceRows(const QString& text, qsizetype begin, qsizetype stopAt)
{
    return readCsvRows(text, std::clamp<qsizetype>(begin, 0, text.size()), stopAt, UnclosedQuote::readAsText);
}

qsizetype csvLineStartAfter(const QString& text, qsizetype at)
{
    for (qsizetype i = std::max<qsizetype>(at, 0); i < text.size(); ++i) {
        if (text.at(i) == u'\n')
            return i + 1;
        if (text.at(i) == u'\r')
            return i + 1 < text.size() && text.at(i + 1) == u'\n' ? i + 2 : i + 1;
    }
    return text.size();
}

QList<QStringList> csvToRowsInPieces(const QString& text, QThreadPool* pool, qsizetype charsPerPiece, UnclosedQuote unclosed)
{
    const qsizetype pieces = std::clamp<qsizetype>(text.size() / std::max<qsizetype>(charsPerPiece, 1), 1,
        pool == nullptr ? 1 : std::max(pool->maxThreadCount(), 1));
    QList<qsizetype> starts{0};
    for (qsizetype k = 1; k < pieces; ++k) {
        const qsizetype start = csvLineStartAfter(text, text.size() * k / pieces);
        if (start > starts.last() && start < text.size())
            starts.append(start);
    }
    if (starts.size() == 1)
        return csvToRows(text, unclosed);
    // The last piece reads to the text's end as a text of its own, so that a quote it
    // opens and never closes is found; the whole text is then read for its message.
    const auto readPiece = [text, starts, unclosed](qsizetype k) {
        if (k + 1 < starts.size())
            return csvPieceRows(text, starts.at(k), starts.at(k + 1));
        CsvPiece last{{}, text.size(), true};
        try {
            last.rows = csvToRows(text.sliced(starts.at(k)), unclosed);
        } catch (const Error&) {
            last.clean = false;
        }
        return last;
    };
    QList<QFuture<CsvPiece>> others;
    for (qsizetype k = 1; k < starts.size(); ++k)
        others.append(QtConcurrent::run(pool, readPiece, k));
    QList<CsvPiece> read{readPiece(0)};
    for (QFuture<CsvPiece>& other : others) {
        other.waitForFinished();
        read.append(other.takeResult());
    }
    bool joinable = true;
    for (qsizetype k = 1; k < read.size() && joinable; ++k)
        joinable = read.at(k - 1).end == starts.at(k) && read.at(k - 1).clean;
    if (!joinable || !read.last().clean)
        return csvToRows(text, unclosed);
    QList<QStringList> rows = std::move(read.first().rows);
    for (qsizetype k = 1; k < read.size(); ++k)
        rows.append(std::move(read[k].rows));
    return rows;
}

QList<QStringList> readCsvFile(const QByteArray& bytes, UnclosedQuote unclosed)
{
    requireReadableFileSize(bytes.size());
    return csvToRows(decodeOutsideText(bytes), unclosed);
}

} // namespace ravelin
