#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace ravelin {

// What an older .xls workbook is refused with.
inline const QString kOldExcelFormatMessage = QStringLiteral("Excel format unsupported. Only .xlsx files are supported");

// The cells of the first sheet of an XLSX workbook, read with libzip and
// QXmlStreamReader: its rows in order (rows the sheet leaves out are left out), each
// row's cells by column from A, a column the row leaves out reading "". A text cell
// gives its text (shared strings and inline text alike), a number its digits as
// stored, a true-or-false cell "TRUE" or "FALSE", a formula its last computed value.
//
// Throws ravelin::Error with a readable message: "The file is too large to read." for
// a file over kMaxReadFileBytes or a part that unpacks to more than
// kMaxUnpackedPartBytes; "Excel format unsupported. Only .xlsx files are supported"
// for an older .xls workbook; and a message naming what is wrong for bytes that are no
// workbook, a damaged part, or a cell that cannot be read.
QList<QStringList> readFirstXlsxSheet(const QByteArray& bytes);

// The names of the workbook's sheets, in its order; empty for a workbook without any.
// Fails as readFirstXlsxSheet does on what is no workbook.
QStringList xlsxSheetNames(const QByteArray& bytes);
// The cells of the sheet with that name, read as readFirstXlsxSheet reads the first;
// fails also when the workbook has no such sheet.
QList<QStringList> readXlsxSheet(const QByteArray& bytes, const QString& sheetName);

} // namespace ravelin
