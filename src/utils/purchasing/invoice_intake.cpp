/*
 * Turns a named file or pasted text into what the import can show. The file name alone picks the
 * reader, the content is not examined: a PDF gives page texts, the other kinds give a short grid
 * of cells. Pasted rows take a separate way in and come out as CSV bytes, which parseCsvPreview
 * can then read like a file.
 */
#include "utils/purchasing/invoice_intake.h"

#include "platform/error.h"
#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_reader.h"
#include "utils/suppliers/price_sheet_parser.h"

#include <algorithm>

namespace ravelin {

namespace {

// A pasted cell as one CSV cell: quoted when it holds a comma, a quote or a line end of
// any kind (a carriage return alone ends a CSV row too).
QString csvCell(const QString& cell)
{
    if (!cell.contains(u',') && !cell.contains(u'"') && !cell.contains(u'\r') && !cell.contains(u'\n'))
        return cell;
    // Quotes inside the cell are doubled before the outer pair is added, so the cell 5" neck
    // becomes "5"" neck" and reads back unchanged.
    QString quoted = cell;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace

InvoiceFileKind invoiceFileKind(const QString& fileName)
{
    // The last dot decides, so "scan.pdf.csv" is CSV. A name without a dot, or ending in one, has
    // an empty extension and falls through to CSV as well.
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (extension == QLatin1String("pdf"))
        return InvoiceFileKind::pdf;
    if (extension == QLatin1String("xlsx") || extension == QLatin1String("xls"))
        return InvoiceFileKind::spreadsheet;
    return InvoiceFileKind::csv;
}

QList<QStringList> parseCsvPreview(const QByteArray& bytes)
{
    // The whole text is split into rows before the cut, so a quoted cell that spans several lines
    // counts as part of one row.
    QList<QStringList> rows = csvToRows(decodeOutsideText(bytes), UnclosedQuote::readAsText).mid(0, kInvoicePreviewRows);
    for (QStringList& row : rows) {
        for (QString& cell : row)
            cell = cell.trimmed();
    }
    return rows;
}

QList<QStringList> parseExcelPreview(const QByteArray& bytes)
{
    const QStringList sheets = xlsxSheetNames(bytes);
    if (sheets.isEmpty())
        return {};
    return readXlsxSheet(bytes, sheets.first()).mid(0, kInvoicePreviewRows);
}

std::optional<QByteArray> pastedRowsAsCsv(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QStringList lines;
    for (QStringView line : QStringView(trimmed).split(u'\n')) {
        // The carriage return goes before the test for emptiness, so a blank line from Windows
        // text is dropped too.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line.toString());
    }
    // One tab anywhere makes the whole text tabbed. A line without a tab then becomes a single
    // cell, and its commas are quoted instead of splitting it.
    const bool tabbed = std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) { return line.contains(u'\t'); });
    if (!tabbed)
        return trimmed.toUtf8();
    QStringList rows;
    rows.reserve(lines.size());
    for (const QString& line : lines) {
        QStringList cells = line.split(u'\t');
        for (QString& cell : cells)
            cell = csvCell(cell);
        rows.append(cells.join(u','));
    }
    return rows.join(u'\n').toUtf8();
}

InvoiceIntake readInvoiceIntake(const QString& fileName, const QByteArray& bytes, qsizetype mostPdfBytes)
{
    InvoiceIntake intake;
    intake.kind = invoiceFileKind(fileName);
    switch (intake.kind) {
    case InvoiceFileKind::pdf:
        intake.pageTexts = extractPdfText(bytes, mostPdfBytes);
        break;
    case InvoiceFileKind::spreadsheet:
        try {
            intake.preview = parseExcelPreview(bytes);
        } catch (...) {
            // The reason has to be taken inside the handler, because std::current_exception holds
            // the error only while it is being handled.
            intake.previewFailure = errorMessage(std::current_exception());
        }
        break;
    case InvoiceFileKind::csv:
        intake.preview = parseCsvPreview(bytes);
        break;
    }
    return intake;
}

} // namespace ravelin
