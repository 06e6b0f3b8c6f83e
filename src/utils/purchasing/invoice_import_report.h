#pragma once

#include "models/purchasing/receipt_summary.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin {

// A sell price an invoice import changed, both prices already written with two decimals
// and no currency sign.
struct ImportPriceChange {
    QString productName;
    QString oldPrice;
    QString newPrice;

    bool operator==(const ImportPriceChange&) const = default;
};

// What one committed invoice import did, as its report prints it.
struct InvoiceImportReport {
    QDateTime reportedAt;
    QString supplierName;
    std::optional<QString> invoiceNumber;
    std::optional<double> invoiceTotal; // pounds, gross
    ReceiptSummary receipt;
    // The stock received as a section per location, else as one product × location table.
    bool groupedByLocation = true;
    QList<ImportPriceChange> priceChanges;
    QStringList createdProducts;
    QStringList failedProducts;
};

// The printed report of an invoice import, A4 portrait with 2 cm margins and its header
// on every page: the bottles received and where they went, the prices changed and the
// draft products made or failed. It sorts nothing. Built on the thread pool.
QCoro::Task<QByteArray> buildInvoiceImportReportPdf(InvoiceImportReport report);

} // namespace ravelin
