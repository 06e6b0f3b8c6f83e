/*
 * Turns a bank statement's bytes into a StatementFile, holding either OFX transactions or CSV
 * headers and rows. readStatementFile fetches the bytes and hands them to statementFileOf, which
 * refuses binary data, makes the id from the raw bytes, decodes them, picks the format and parses.
 * CSV goes to the piecewise reader first, and to the line-by-line splitter only when that throws.
 * rows and rowLines run in parallel, and skippedAtFileLines later relies on that to turn a
 * reader's row number into a line of the file.
 */
#include "utils/payables/statement_file.h"

#include "platform/error.h"
#include "platform/ids.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/file_read_limits.h"
#include "utils/payables/statement_text.h"

#include <QFileInfo>
#include <QThreadPool>

namespace ravelin {

namespace {

// A statement of 50,000 rows reads in about 30 pieces.
constexpr qsizetype kStatementCharsPerPiece = 128 * 1024;

// An empty line splits into one empty cell. A line of commas such as ",," has three cells, so it
// counts as a row.
bool isBlankLine(const QStringList& row) { return row.size() == 1 && trimmedStatementText(row.first()).isEmpty(); }

// The file's lines one by one, for text whose quotes do not pair.
QList<QStringList> linesSplitOneByOne(const QString& text)
{
    QString lines = text;
    // CRLF goes first: replacing the lone carriage returns first would make two breaks of each
    // CRLF and throw the line numbers out.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    QList<QStringList> rows;
    for (const QStringView line : QStringView(lines).split(u'\n'))
        rows.append(splitStatementCsvLine(line));
    return rows;
}

// How many line breaks the row's cells hold: a quoted cell read across lines.
int lineBreaksIn(const QStringList& row)
{
    int breaks = 0;
    for (const QString& cell : row)
        breaks += int(cell.count(u'\n'));
    return breaks;
}

} // namespace

QList<SkippedStatementLine> skippedAtFileLines(const StatementFile& file, QList<SkippedStatementLine> skipped)
{
    // The reader counts the header row as 1, its first data row as 2.
    for (SkippedStatementLine& line : skipped) {
        const qsizetype row = line.line - 2;
        if (row >= 0 && row < file.rowLines.size())
            line.line = file.rowLines[row];
    }
    return skipped;
}

BankFileFormat statementFileFormat(const QString& path, QStringView text)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"ofx" || suffix == u"qfx")
        return BankFileFormat::ofx;
    if (trimmedStatementText(text).startsWith(u"OFXHEADER", Qt::CaseInsensitive)
        || text.contains(u"<OFX>", Qt::CaseInsensitive))
        return BankFileFormat::ofx;
    return BankFileFormat::csv;
}

QStringList splitStatementCsvLine(QStringView line)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"')
            quoted = !quoted;
        else if (c == u',' && !quoted)
            cells.append(std::exchange(cell, QString()));
        else
            cell.append(c);
    }
    cells.append(cell);
    return cells;
}

QString statementIdOfFile(const QByteArray& bytes)
{
    return platform::uuidV5(QStringLiteral("bank-statement/") + platform::sha256Hex(bytes));
}

void giveStatementLineIds(const QString& statementId, QList<BankTransaction>& lines)
{
    // The position tells two otherwise equal transactions apart. It also means the list must be
    // whole and in file order here, since dropping or moving a line first would change the ids
    // after it.
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].id = platform::uuidV5(QStringLiteral("bank-statement/") + statementId + QStringLiteral("/line/") + QString::number(i));
}

StatementFile statementFileOf(const QString& path, const QByteArray& bytes)
{
    if (bytes.contains('\0'))
        throw Error(kReadFailedPrefix + QStringLiteral("it is not a text file."));
    StatementFile file;
    file.statementId = statementIdOfFile(bytes);
    const QString text = decodeOutsideText(bytes);
    file.format = statementFileFormat(path, text);
    if (file.format == BankFileFormat::ofx) {
        file.ofx = parseOfxContent(text);
        if (file.ofx.transactions.isEmpty())
            throw Error(kNoOfxLinesMessage);
        return file;
    }
    QList<QStringList> rows;
    bool oneByOne = false;
    try {
        rows = csvToRowsInPieces(text, QThreadPool::globalInstance(), kStatementCharsPerPiece);
    } catch (const Error&) {
        // A quote never closed: each line read on its own, so the rows after it still read.
        rows = linesSplitOneByOne(text);
        oneByOne = true;
    }
    QList<QStringList> kept;
    QList<int> lines;
    kept.reserve(rows.size());
    lines.reserve(rows.size());
    int line = 1;
    for (QStringList& row : rows) {
        const int next = line + 1 + (oneByOne ? 0 : lineBreaksIn(row));
        if (!isBlankLine(row)) {
            kept.append(std::move(row));
            lines.append(line);
        }
        line = next;
    }
    // A header alone is not enough: at least one data row must follow it.
    if (kept.size() < 2)
        throw Error(kNoCsvRowsMessage);
    file.headers = kept.takeFirst();
    // Drops the header's line too, so that rowLines[i] still belongs to rows[i].
    lines.removeFirst();
    file.rows = std::move(kept);
    file.rowLines = std::move(lines);
    return file;
}

StatementFile readStatementFile(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readOutsideFile(path, kMaxReadFileBytes, kFileTooLargeMessage);
    } catch (const Error& e) {
        // Only the reading is wrapped, so errors from statementFileOf reach the caller without a
        // second prefix.
        throw Error(kReadFailedPrefix + e.message());
    }
    return statementFileOf(path, bytes);
}

} // namespace ravelin
