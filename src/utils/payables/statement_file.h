#pragma once

#include "models/payables/bank_statement.h"
#include "utils/payables/bank_csv_parser.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Reading one bank statement file for the import, before any column is chosen: its kind,
// its id, and its header and data rows (CSV) or its lines (OFX).
namespace ravelin {

inline const QString kNoOfxLinesMessage = QStringLiteral("No transactions found in the OFX file.");
inline const QString kNoCsvRowsMessage = QStringLiteral("File appears empty or contains no data rows.");
inline const QString kReadFailedPrefix = QStringLiteral("Error reading file: ");

// What a statement file holds, as read.
struct StatementFile {
    BankFileFormat format = BankFileFormat::csv;
    // The same for the same bytes, on every device and at every reading, so that the file
    // imported again stores the same statement record and the same lines.
    QString statementId;
    // CSV: the first row's cells and the rows after it, lines blank after trimming left out,
    // and the line of the file each of those rows starts on (counting from 1).
    QStringList headers;
    QList<QStringList> rows;
    QList<int> rowLines;
    // OFX: the lines and the closing balance.
    ParsedStatementResult ofx;
};

// OFX when the name ends in ".ofx" or ".qfx" (any letter case), or the text starts with
// "OFXHEADER" or holds an "<OFX>" tag (an OFX file saved under another name); CSV else.
BankFileFormat statementFileFormat(const QString& path, QStringView text);

// One CSV line into cells, for a file whose quotes do not pair: a double quote flips
// being inside quotes and is dropped, a comma outside quotes ends the cell; cells are not
// trimmed, and a line gives at least one cell.
QStringList splitStatementCsvLine(QStringView line);

// The rows left out by parseRowsWithMapping over the file's rows, named by the line of the
// file they start on (the reader counts rows, blank lines and line breaks in cells aside).
QList<SkippedStatementLine> skippedAtFileLines(const StatementFile& file, QList<SkippedStatementLine> skipped);

// The id of the statement a file's bytes hold (a version-5 UUID of their SHA-256).
QString statementIdOfFile(const QByteArray& bytes);
// Each line's id made from the statement's and its position in the file's lines, for
// the lines to be stored.
void giveStatementLineIds(const QString& statementId, QList<BankTransaction>& lines);

// The file's bytes read: UTF-8, else the single-byte form (a Windows export's "£"); CSV
// rows as RFC 4180 reads them (a quoted cell may hold a line break), the file's lines
// split one by one when a quote is never closed. Throws ravelin::Error with the text to
// show: kNoOfxLinesMessage, kNoCsvRowsMessage, or kReadFailedPrefix and the reason (a
// binary file).
StatementFile statementFileOf(const QString& path, const QByteArray& bytes);
// The same from the file at the path, refused by its size before it is read
// (kReadFailedPrefix and "The file is too large to read."). Blocks on the disk: run it
// off the user-interface thread.
StatementFile readStatementFile(const QString& path);

} // namespace ravelin
