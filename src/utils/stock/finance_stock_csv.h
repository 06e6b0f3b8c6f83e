#pragma once

#include "utils/export_service/csv_text.h"
#include "utils/stock/missing_cost.h"
#include "utils/stock/overstock.h"

#include <QList>
#include <QString>

namespace ravelin {

// The file names the two lists are saved under: with the extension, so the desktop opens
// them as spreadsheets, and no date, so each export replaces the last.
inline const QString kOverstockCsvName = QStringLiteral("overstock.csv");
inline const QString kMissingCostCsvName = QStringLiteral("missing-cost-prices.csv");

// The header and one row per line, in the order given: numbers without a currency sign
// or thousands separator, unknown figures as empty cells, titles and SKUs as cells from
// outside.
QList<CsvRow> overstockCsvRows(const QList<OverstockItem>& lines);
// The same for the missing-cost items; the last column is headed by the bar's name.
QList<CsvRow> missingCostCsvRows(const QList<MissingCostItem>& items, const QString& barName);

} // namespace ravelin
