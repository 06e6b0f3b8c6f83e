#pragma once

#include "models/suppliers/supplier_parsing_template.h"
#include "models/suppliers/supplier_product.h"
#include "utils/export_service/file_read_limits.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <span>

// The readers of a supplier's price list: CSV text, an XLSX workbook, and PDF text cut
// at fixed columns or matched by patterns learnt from labelled sample lines. Each turns
// rows into catalogue rows of one price list by the supplier's template, and computes
// only. No row stops a read: a row without a name is passed over, one with a name but no
// price is counted as failed, and any other value that does not read is absent.
namespace ravelin {

// The field keys of price-sheet reading, which the column and sample widgets share.
namespace priceSheetField {
inline const QString kName = QStringLiteral("name");
inline const QString kCode = QStringLiteral("code");
inline const QString kPrice = QStringLiteral("price"); // the case price
inline const QString kBottlePrice = QStringLiteral("bottlePrice");
inline const QString kRrp = QStringLiteral("rrp");
inline const QString kPackSize = QStringLiteral("packSize");
inline const QString kUnitSize = QStringLiteral("unitSize");
inline const QString kAbv = QStringLiteral("abv");
inline const QString kComments = QStringLiteral("comments");
// A column that carries no field.
inline const QString kSkip = QStringLiteral("skip");
} // namespace priceSheetField

// What a price-list reader gives: the rows read in the order of the source, their
// number, the rows that failed (a name but no readable price), and a message when the
// reader could not run at all.
struct PriceSheetParseResult {
    QList<SupplierProduct> products;
    qint64 successCount = 0;
    qint64 failCount = 0;
    std::optional<QString> error;

    bool operator==(const PriceSheetParseResult&) const = default;

    static PriceSheetParseResult failed(QString message);
};

// The rows of a CSV file's bytes by the template's columns. Decoded as UTF-8, else as
// Latin-1; a quoted cell that is never closed is read as text. A file over the size
// limit gives a result with its message.
PriceSheetParseResult parseCsvBytes(
    const QByteArray& bytes, const QString& priceListId, const QString& supplierId, const SupplierParsingTemplate& t);
// The rows of the named sheet of an XLSX workbook (the first when none is named) by
// the template's columns. A workbook without sheets gives the empty result, a name it
// does not have the message "Sheet "<name>" not found.". Throws ravelin::Error when the
// workbook cannot be read.
PriceSheetParseResult parseExcelBytes(const QByteArray& bytes, const QString& priceListId,
    const std::optional<QString>& sheetName, const QString& supplierId, const SupplierParsingTemplate& t);
// The names of the workbook's sheets in its order; throws as parseExcelBytes.
QStringList excelSheetNames(const QByteArray& bytes);
// The rows after the template's header rows, each by the template's columns: the name,
// the case price and the bottle price (one of the two must read; the case price is 0
// when only the bottle price does), the code, RRP, comments, pack size, bottle size and
// strength. A template without a name column or without both price columns gives the
// message "Name and at least one Price column must be configured.".
PriceSheetParseResult applyColumnTemplate(
    const QString& priceListId, const QList<QStringList>& rows, const QString& supplierId, const SupplierParsingTemplate& t);
// The same for some consecutive rows of a table, the first of them its row firstRow
// (the template's header rows are still the table's first), every product read at the
// given time: the results of a table's rows read so, joined, are the whole table's.
PriceSheetParseResult applyColumnTemplate(const QString& priceListId, std::span<const QStringList> rows,
    qsizetype firstRow, const QString& supplierId, const SupplierParsingTemplate& t, const QDateTime& importedAt);
// Results of consecutive parts of one read as one: the products in order, the failures
// added up, the first error.
PriceSheetParseResult joinedParseResults(QList<PriceSheetParseResult> parts);

// The text of each page of a PDF in order, each word placed by its position on the
// page (pdf_layout_text.h). Throws ravelin::Error when the file is larger than the
// bytes allowed (the documents' limit unless a caller allows more) or is not a PDF
// that can be read.
QStringList extractPdfText(const QByteArray& pdf, qsizetype mostBytes = kMaxReadFileBytes);
// Where the columns of fixed-width lines start, from the first 40 lines: 0, then each
// position where text resumes after positions blank in more than 70 % of the lines.
QList<qint64> detectColumnBoundaries(const QStringList& lines);
// Every non-blank line of the pages after the template's header rows (the first
// non-blank lines of the document: its title and headings), cut at the template's
// column boundaries (sorted), each piece trimmed and read as its column's field; the
// case price must read. A
// template without boundaries or fields, or with fewer than two boundaries, gives the
// message "Column boundaries not configured.".
PriceSheetParseResult parsePdfColumns(
    const QStringList& pageTexts, const QString& priceListId, const QString& supplierId, const SupplierParsingTemplate& t);

// Labelled samples ({"field", "text"}) as a pattern per field: each trimmed text made
// literal, one alternative per sample of the field joined by "|". Samples without a
// field or text are passed over.
QMap<QString, QString> generatePatternsFromSamples(const QList<QVariantMap>& samples);

// A line of the price list with the samples labelled on it.
struct LabelledLine {
    QString text;
    QList<QVariantMap> samples;
};
// The row pattern learnt from labelled lines: the first line's labelled segments in
// the order they stand on it, each a named group of its field shaped like its text
// (digits, money, a bottle size, or words), joined as on the line (two blanks or more,
// one blank, or other text between them). Lines labelled with the same fields in the
// same order widen each segment's shape to cover theirs. Empty when no sample lies on
// its line.
QString learnRowPattern(const QList<LabelledLine>& lines);

// Every line of the pages in which the template's row pattern finds a match (compared
// without case), each field taken from the row pattern's group of its name where it
// has one, else as the whole first match of the field's pattern; the case price must
// read. A template without a row pattern or field patterns gives the message "Sample
// patterns not configured."; a pattern that cannot be compiled gives one that names it.
PriceSheetParseResult parsePdfSample(
    const QStringList& pageTexts, const QString& priceListId, const QString& supplierId, const SupplierParsingTemplate& t);

} // namespace ravelin
