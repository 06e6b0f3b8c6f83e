#pragma once

#include "utils/export_service/csv_text.h"
#include "utils/export_service/xlsx_workbook.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace bench {

// The rows as a CSV file's bytes.
inline QByteArray csvOf(const QList<QStringList>& rows)
{
    QList<ravelin::CsvRow> out;
    for (const QStringList& row : rows) {
        ravelin::CsvRow cells;
        for (const QString& cell : row)
            cells.append(cell);
        out.append(cells);
    }
    return ravelin::rowsToCsv(out).toUtf8();
}

// The rows as a workbook of one sheet, every cell text.
inline QByteArray workbookOf(const QList<QStringList>& rows)
{
    ravelin::XlsxSheet sheet{"Price list", {}};
    for (const QStringList& row : rows) {
        QList<ravelin::XlsxCell> cells;
        for (const QString& cell : row)
            cells.append(ravelin::XlsxCell::text(cell));
        sheet.rows.append(cells);
    }
    return ravelin::xlsxBytes({sheet});
}

} // namespace bench
