#pragma once

#include "utils/suppliers/price_sheet_parser.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <optional>

// What the price-sheet import page works out from what the user gave it, apart from
// the page: the table rows it previews, pasted text as CSV, sample lines cut into
// pieces, the column editors' labels and choices, and the texts of the import's end.
namespace ravelin {

// At most this many rows of a table are previewed.
inline constexpr qsizetype kPriceSheetPreviewRows = 10;
inline const QString kPastedPriceListName = QStringLiteral("pasted_text.csv");

// The text after the last "." of the name, lower-cased (the whole name when it has none).
QString priceSheetExtension(const QString& fileName);
// Whether a file of that extension is read as CSV (else as a workbook).
bool isCsvPriceSheet(const QString& extension);
// A price list's table as the page loads it: the sheets of a workbook (none for CSV)
// and every row of the one read, so that a preview maps these rows by the columns
// picked without reading the file again.
struct PriceSheetTable {
    QStringList sheets;
    QList<QStringList> rows;
};
// The rows of CSV bytes (UTF-8, else Latin-1; CR LF and CR read as LF); throws
// ravelin::Error for bytes that cannot be read.
PriceSheetTable readCsvTable(const QByteArray& bytes);
// The workbook's sheets and the rows of the named one (the first when none is named);
// no rows when the workbook has no such sheet. Throws ravelin::Error for what is no
// workbook.
PriceSheetTable readWorkbookTable(const QByteArray& bytes, const std::optional<QString>& sheetName);
// The rows a table shows before any column is picked: its first ones.
QList<QStringList> previewRowsOf(const QList<QStringList>& rows);
// The table's rows by the template's columns, as parseCsvBytes (CSV) or parseExcelBytes
// (a workbook: one without sheets gives the empty result) read them from the file.
PriceSheetParseResult readTableColumns(const PriceSheetTable& table, bool workbook, const QString& priceListId,
    const QString& supplierId, const SupplierParsingTemplate& t);
// A CSV text of at least twice this many characters is read in pieces when a pool is given.
inline constexpr qsizetype kPriceSheetCharsPerPiece = 128 * 1024;
// A CSV table as readCsvTable reads it, with its rows mapped by the template's columns
// as readTableColumns maps them, every row read at one time. With a pool, a long text
// is read and mapped in pieces at once, one a thread of the pool at most, cut at line
// starts; when a cut falls inside a quoted cell, the text is read whole instead. The
// call waits for its pieces: make it on a thread that may wait (one of the pool).
// Throws as readCsvTable does.
struct PriceSheetTableMapped {
    PriceSheetTable table;
    PriceSheetParseResult mapped;
};
PriceSheetTableMapped readCsvTableMapped(const QByteArray& bytes, const QString& priceListId, const QString& supplierId,
    const SupplierParsingTemplate& t, QThreadPool* pool);
// The largest number of cells of any row.
qsizetype widestRow(const QList<QStringList>& rows);

// The columns a header row names, each by the label the import shows for its field
// ({key, "Case price"}: case, blanks and a trailing " *" or ":" aside), and how many
// rows to skip: the header row and those above it. The header row is the first of the
// first 10 rows that names a name column and a case or bottle price column; none when
// no row does. A label named twice takes its first column.
struct HeaderColumns {
    QMap<QString, qint64> columns;
    qint64 headerRows = 0;
};
struct FieldLabel {
    QString key;
    QString label;
};
std::optional<HeaderColumns> columnsFromHeaders(const QList<QStringList>& rows, const QList<FieldLabel>& labels);

// Pasted text as CSV text: trimmed, empty lines dropped; when any line holds a tab,
// each line split at tabs and written as CSV fields, else the trimmed text as it is.
// None for text of blanks only.
std::optional<QString> pastedTextAsCsv(const QString& pasted);

// Sample lines cut at runs of two or more blanks into trimmed pieces, blank lines and
// empty pieces dropped.
QStringList sampleSegments(const QString& sampleLines);
// The second non-blank line of all the page texts, as it stands; empty when there is none.
QString pdfSampleLine(const QStringList& pageTexts);
// Every line of the pages, pages in order.
QStringList pdfLines(const QStringList& pageTexts);

// The line cut at the column boundaries (sorted), each piece trimmed; a column that
// starts past the line's end is empty.
QStringList cutAtBoundaries(const QString& line, const QList<qint64>& boundaries);
// The first non-blank lines of the pages, at most that many, cut at the boundaries: the
// rows whose headers name the columns.
QList<QStringList> pdfColumnRows(const QStringList& pageTexts, const QList<qint64>& boundaries, qsizetype most);
// "Col k: "<text>"" of each column cut at the boundaries over the sample line.
QStringList columnAssignmentLabels(const QList<qint64>& boundaries, const QString& sampleLine);
// The assignments with the column set to the field ("skip" for none), padded with "skip".
QStringList assignColumnField(QStringList assignments, qsizetype column, const std::optional<QString>& field);

// "Archive 3 missing products?".
QString archiveCandidatesTitle(qsizetype count);
// "120 products imported, 2 rows skipped · 1 price change logged · 3 archived".
QString priceSheetImportSummary(qint64 parsed, qint64 skipped, qsizetype priceChanges, qsizetype archived);
// The label of a new price-list entry: "Pasted import yyyy-MM-dd" for pasted text, else
// the file's name, else "Import yyyy-MM-dd".
QString newPriceListLabel(bool pasted, const QString& fileName, QDate today);

} // namespace ravelin
