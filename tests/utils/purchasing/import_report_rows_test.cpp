/*
 * Checks the report of a finished invoice import, first as lines of text and then as a printed
 * PDF. Receipts are summed per location into a summary, with a lookup function turning location
 * ids into names, and both the rows and the PDF are made from that summary and the receipts.
 */
#include "utils/purchasing/import_report_rows.h"

#include "support/pdf_pages.h"
#include "support/wait.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// An unknown id comes back unchanged, so its stock still shows in the totals.
QString reportLocation(const QString& id)
{
    if (id == QLatin1String("L1"))
        return QStringLiteral("Warehouse");
    if (id == QLatin1String("L2"))
        return QStringLiteral("Shop");
    return id;
}

TEST(ImportReportRows, TotalsByLocationInNameOrderAndEachEntryWithItsRows)
{
    const QList<ReceivedProduct> receipts = {{{{"L2", 6}, {"L1", 6}}, "Hedgerow Gin"}, {{{"L1", 12}}, "Dark Rum"}};
    const ReceiptSummary summary = summariseReceipt(receipts, reportLocation);
    // Warehouse is 6 + 12 = 18, and with the Shop's 6 that makes 24. Sorting is by name: by id, L1
    // would put Warehouse first.
    EXPECT_EQ(receiptTotalRow(summary), "Total: 24   \u00b7   Shop: 6   \u00b7   Warehouse: 18");
    EXPECT_EQ(receiptEntryRow(receipts[0], reportLocation), "Hedgerow Gin: Shop \u00d76, Warehouse \u00d76");
    EXPECT_EQ(stockSectionTitle(receipts.mid(0, 1)), "Stock received (1 lines)");
    const ReceiptSummary unknown = summariseReceipt({{{{"zz-9", 2}, {"L1", 1}}, "Gin"}}, reportLocation);
    EXPECT_EQ(receiptTotalRow(unknown), "Total: 3   \u00b7   Warehouse: 1   \u00b7   zz-9: 2") << "an unknown place by its id";
    // The new price comes first and the old one second, the reverse of the order in which the row
    // prints them.
    const CommittedPriceChange change{"22.50", "20.00", "p1", "Hedgerow Gin", "v1"};
    EXPECT_EQ(priceChangeRow(change), "Hedgerow Gin: \u00a320.00 \u2192 \u00a322.50");
    EXPECT_EQ(pricesSectionTitle({change}), "Prices updated (1)");
}

TEST(ImportReportRows, ThePrintedReportHoldsTheProductsBottlesAndPrices)
{
    InvoiceCommitPlan record;
    record.receipts = {{{{"L2", 6}, {"L1", 6}}, "Hedgerow Gin"}, {{{"L1", 12}}, "Dark Rum"}};
    record.priceChanges = {{"22.50", "20.00", "p1", "Hedgerow Gin", "v1"}};
    const ReceiptSummary summary = summariseReceipt(record.receipts, reportLocation);
    InvoiceImportReport report = importReportOf(record, summary, std::nullopt, QStringLiteral("INV-77"), 240.5, true,
        QDateTime(QDate(2025, 6, 2), QTime(10, 0)));
    // Without a supplier name the report falls back to this word. The check stands before the
    // report is moved into the PDF builder, after which it must not be read.
    EXPECT_EQ(report.supplierName, "Supplier");
    const test::RenderedPdf pdf = test::renderPdf(test::await(buildInvoiceImportReportPdf(std::move(report))));
    // Looks for each text anywhere in the PDF, so the layout can change without breaking the test.
    for (const char* expected : {"Hedgerow Gin", "Dark Rum", "Warehouse", "18", "24", "22.50", "20.00", "INV-77"})
        EXPECT_TRUE(pdf.text.contains(QString::fromUtf8(expected))) << expected;
}

} // namespace
