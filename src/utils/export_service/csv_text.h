#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <variant>

class QThreadPool;

namespace ravelin {

// One cell of a CSV row: text the program wrote itself, text that came from outside
// (a product title, a customer's name, a supplier's reference), a whole number, a real
// number, or absent.
class CsvCell {
public:
    CsvCell() = default;
    CsvCell(QString text) : value_(std::move(text)) {}
    CsvCell(const char* text) : value_(QString::fromUtf8(text)) {}
    CsvCell(int number) : value_(qint64(number)) {}
    CsvCell(qint64 number) : value_(number) {}
    CsvCell(double number) : value_(number) {}

    // Text from outside the program. A spreadsheet runs a cell that begins with "=",
    // "+", "-", "@", a tab or a carriage return as a formula, so such text is written
    // with a leading "'".
    static CsvCell outside(QString text);

    // The cell as written, before quoting.
    QString text() const;

    bool operator==(const CsvCell&) const = default;

private:
    struct Outside {
        QString text;
        bool operator==(const Outside&) const = default;
    };
    std::variant<std::monostate, QString, Outside, qint64, double> value_;
};

using CsvRow = QList<CsvCell>;

// The one CSV dialect of every file the program writes: rows joined by "\r\n" with no
// line end after the last; cells joined by ","; a cell quoted only when it holds a
// comma, a double quote, a carriage return or a line feed, its double quotes doubled;
// whole numbers as digits, real numbers in their shortest exact form with at least one
// decimal (3.0, 2.5, 1e+21), absent cells as "null".
QString rowsToCsv(const QList<CsvRow>& rows);

// A real number as the CSV writes it.
QString csvNumber(double value);

// The text of a file from outside the program: UTF-8 when the bytes are valid UTF-8 (a
// leading byte-order mark dropped), else Latin-1, so a list saved by an older
// spreadsheet keeps its accented letters.
QString decodeOutsideText(const QByteArray& bytes);

// What a quoted cell that is never closed does: fail the read, or have its opening
// quote read as a character of the cell, as every quote after it, so that the rows
// after it are still read.
enum class UnclosedQuote { fails, readAsText };

// The rows of CSV text (RFC 4180): line ends of any kind (CRLF, LF, CR) end a row and
// read inside a quoted cell as one line feed; cells are split at commas; a quoted cell
// may hold commas, line ends and doubled quotes; a quote inside an unquoted cell is
// kept as written. A line end after the last row adds no empty row. A quoted cell that
// is never closed throws ravelin::Error, unless it is to be read as text.
QList<QStringList> csvToRows(const QString& text, UnclosedQuote unclosed = UnclosedQuote::fails);
// A piece of CSV text read on its own, so that pieces of one text can be read at once,
// each on a thread of its own (a quote never closed is read as text): the rows from
// `begin` on, read as if a row began there outside any quote, up to and including the
// first row that ends at or past `stopAt`. `end` is where that row ended (the text's
// end when none did), `clean` whether no quote had to be read as text by then. A piece
// that begins where the one before it ended clean is read as the whole text is there:
// the rows of such pieces, in order, are csvToRows's.
struct CsvPiece {
    QList<QStringList> rows;
    qsizetype end = 0;
    bool clean = true;
};
CsvPiece csvPieceRows(const QString& text, qsizetype begin, qsizetype stopAt);
// Where the line after position `at` starts: past the first line end (CR LF as one) at
// or after it; the text's size when there is none.
qsizetype csvLineStartAfter(const QString& text, qsizetype at);

// The rows csvToRows reads from the text, read in pieces of about `charsPerPiece` at once on
// the pool's threads (the calling thread reads the first and any piece not yet begun when
// it is waited for); a text whose pieces do not read as the whole does there (a quoted
// cell across a piece's end, a quote never closed) is read whole. Blocks: run it off the
// user-interface thread.
QList<QStringList> csvToRowsInPieces(const QString& text, QThreadPool* pool, qsizetype charsPerPiece,
    UnclosedQuote unclosed = UnclosedQuote::fails);

// The rows of a CSV file's bytes: at most kMaxReadFileBytes (else "The file is too
// large to read."), decoded by decodeOutsideText.
QList<QStringList> readCsvFile(const QByteArray& bytes, UnclosedQuote unclosed = UnclosedQuote::fails);

} // namespace ravelin
