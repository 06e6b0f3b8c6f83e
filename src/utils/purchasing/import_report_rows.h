#pragma once

#include "models/purchasing/receipt_summary.h"
#include "utils/purchasing/invoice_commit_plan.h"
#include "utils/purchasing/invoice_import_report.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// The rows of a committed invoice import's report as the last step shows them, and
// what its printed form is made from.
namespace ravelin {

// "Prices updated (2)", "Stock received (3 lines)".
QString pricesSectionTitle(const QList<CommittedPriceChange>& changes);
QString stockSectionTitle(const QList<ReceivedProduct>& receipts);
// "Gin: £20.00 → £22.50".
QString priceChangeRow(const CommittedPriceChange& change);
// "Total: 24   ·   Shop: 6   ·   Warehouse: 18".
QString receiptTotalRow(const ReceiptSummary& summary);
// "New products (2 created, 1 failed)".
QString newProductsSectionTitle(const NewProductsDone& done);
// "Gin: Shop ×6, Warehouse ×6".
QString receiptEntryRow(const ReceivedProduct& receipt, const std::function<QString(const QString&)>& locationName);

// What the printed report is given: the supplier ("Supplier" when unknown), the
// invoice's number and total when known, and the layout chosen.
InvoiceImportReport importReportOf(const InvoiceCommitPlan& record, const ReceiptSummary& summary,
    const std::optional<QString>& supplierName, std::optional<QString> invoiceNumber, std::optional<double> invoiceTotal,
    bool groupedByLocation, QDateTime now);

} // namespace ravelin
