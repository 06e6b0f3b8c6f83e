#pragma once

#include "models/sales/sales_group.h"
#include "utils/export_service/csv_text.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin {

// The sales report's figures as printed: "£" and two decimals without separators, a
// negative amount as £-12.50; the margin as a percentage with one decimal ("40.0%").
QString salesMoney(double pounds);
QString salesMargin(const SalesGroup& group);

// A sales breakdown as shown on screen (its rows in the order given), A4 portrait with
// 28 pt margins: the title, the range, the filters, the totals band, the gift-card and
// refund line, the table and the closing note; later pages headed "Sales by … (cont.)".
// Built on the thread pool.
QCoro::Task<QByteArray> buildSalesReportPdf(QList<SalesGroup> groups, QString dimensionLabel, QString filterSummary,
    QDate from, QDate to, SalesReport report, QDate generatedOn);
// The breakdown as CSV rows, the heading row first, with the SKU column when asked.
// Labels and SKUs are outside text; the figures are plain decimals the program writes
// (a negative one keeps its minus).
QList<CsvRow> buildSalesReportCsv(const QList<SalesGroup>& groups, const QString& dimensionLabel, bool withSku);

// "sales_" + the dimension's value name + "_" + the first day + "_to_" + the last day
// (yyyy-MM-dd) + the extension (".csv" or ".pdf").
QString salesReportFileName(SalesDimension dimension, const QDate& from, const QDate& to, const QString& extension);

} // namespace ravelin
