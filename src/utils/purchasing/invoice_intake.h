#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a supplier invoice enters the import: the kind of a file by its name, a preview
// of its first rows, the text of a PDF's pages, and pasted rows turned into a CSV file.
// Pure computation, safe on any thread.
namespace ravelin {

enum class InvoiceFileKind { csv, spreadsheet, pdf };

// The most rows a preview holds, counted from the top of the file.
inline constexpr qsizetype kInvoicePreviewRows = 20;
// The name pasted rows are loaded under.
inline const QString kPastedInvoiceName = QStringLiteral("pasted_text.csv");

// By the text after the name's last ".", in any case: "pdf", "xlsx" and "xls"; any
// other, or none, is CSV text.
InvoiceFileKind invoiceFileKind(const QString& fileName);

// The first rows of CSV bytes (UTF-8, else Latin-1; any line end; a quote left open
// read as text), each cell trimmed.
QList<QStringList> parseCsvPreview(const QByteArray& bytes);
// The first rows of the first sheet of a workbook, cells as they are; empty for a
// workbook without sheets. Throws ravelin::Error when the workbook cannot be read (an
// older .xls one with kOldExcelFormatMessage).
QList<QStringList> parseExcelPreview(const QByteArray& bytes);

// Pasted rows as a CSV file: the text trimmed; when a line holds a tab, every non-empty
// line split at tabs, a cell holding a comma or a quote quoted, lines joined by LF;
// otherwise the trimmed text as it is. None when nothing but blanks was pasted.
std::optional<QByteArray> pastedRowsAsCsv(const QString& text);

// What a file loads as: a PDF's page texts, or the preview of any other kind.
struct InvoiceIntake {
    InvoiceFileKind kind = InvoiceFileKind::csv;
    QStringList pageTexts;
    QList<QStringList> preview;
    // Why a spreadsheet shows no preview.
    std::optional<QString> previewFailure;
};
// Reads the file by its kind, a PDF of at most mostPdfBytes. Throws ravelin::Error when
// a PDF cannot be read; a spreadsheet that cannot be read loads with no preview and its
// reason.
InvoiceIntake readInvoiceIntake(const QString& fileName, const QByteArray& bytes, qsizetype mostPdfBytes);

} // namespace ravelin
