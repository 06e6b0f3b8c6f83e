/*
 * Words the rows and section titles of an invoice import's outcome, and gathers that outcome into
 * one InvoiceImportReport. The text functions take the results of the commit and receipt as given
 * and recalculate nothing.
 */
#include "utils/purchasing/import_report_rows.h"

#include <QStringList>

namespace ravelin {

QString pricesSectionTitle(const QList<CommittedPriceChange>& changes)
{
    return QStringLiteral("Prices updated (%1)").arg(changes.size());
}

QString stockSectionTitle(const QList<ReceivedProduct>& receipts)
{
    return QStringLiteral("Stock received (%1 lines)").arg(receipts.size());
}

QString priceChangeRow(const CommittedPriceChange& change)
{
    // The prices are already text and are shown as they stand, with the pound sign added here.
    return change.productName + QStringLiteral(": \u00a3") + change.oldPrice + QStringLiteral(" \u2192 \u00a3") + change.newPrice;
}

QString receiptTotalRow(const ReceiptSummary& summary)
{
    // The total comes from the summary and is not added up from the groups, so the two agree only
    // if the summary does. Groups of 8 and 4 with a total of 12 read "Total: 12" and then each
    // location's share.
    QStringList parts{QStringLiteral("Total: ") + QString::number(summary.totalQty)};
    for (const LocationGroup& group : summary.groups)
        parts.append(group.locationName + QStringLiteral(": ") + QString::number(group.subtotal));
    return parts.join(QStringLiteral("   \u00b7   "));
}

QString receiptEntryRow(const ReceivedProduct& receipt, const std::function<QString(const QString&)>& locationName)
{
    QStringList rows;
    // The locationName function must be set when there are allocations, as calling an empty
    // std::function throws.
    for (const ReceivedAllocation& alloc : receipt.allocs)
        rows.append(locationName(alloc.locationId) + QStringLiteral(" \u00d7") + QString::number(alloc.qty));
    return receipt.productName + QStringLiteral(": ") + rows.join(QStringLiteral(", "));
}

QString newProductsSectionTitle(const NewProductsDone& done)
{
    // The bracket stays open until the end so that failures fit inside it: "New products (3
    // created, 1 failed)".
    QString title = QStringLiteral("New products (%1 created").arg(done.draftsCreated);
    if (!done.failedDrafts.isEmpty())
        title += QStringLiteral(", %1 failed").arg(done.failedDrafts.size());
    return title + QLatin1Char(')');
}

// The time is passed in rather than read from the clock, so the same arguments give the same
// report. A missing supplier name becomes "Supplier", while a missing number or total stays
// missing.
InvoiceImportReport importReportOf(const InvoiceCommitPlan& record, const ReceiptSummary& summary,
    const std::optional<QString>& supplierName, std::optional<QString> invoiceNumber, std::optional<double> invoiceTotal,
    bool groupedByLocation, QDateTime now)
{
    InvoiceImportReport report;
    report.reportedAt = std::move(now);
    report.supplierName = supplierName.value_or(QStringLiteral("Supplier"));
    report.invoiceNumber = std::move(invoiceNumber);
    report.invoiceTotal = invoiceTotal;
    report.receipt = summary;
    report.groupedByLocation = groupedByLocation;
    for (const CommittedPriceChange& change : record.priceChanges)
        report.priceChanges.append({change.productName, change.oldPrice, change.newPrice});
    for (const CreatedDraft& draft : record.done.createdProducts)
        report.createdProducts.append(draft.productName);
    report.failedProducts = record.done.failedDrafts;
    return report;
}

} // namespace ravelin
