/*
 * Compares the file name built for each kind of document with a fixed text, then passes it through
 * pathInFolder to show that it lands directly in the folder, unchanged. Locations and supplier
 * names are free text, so several rows put slashes, backslashes, tabs and dots in them. The names
 * are only computed, and no file is written.
 */
#include "utils/export_service/safe_file_name.h"
#include "utils/orders/order_list_documents.h"
#include "utils/orders/vat_receipt_document.h"
#include "utils/payables/ledger_documents.h"
#include "utils/purchasing/purchasing_documents.h"
#include "utils/sales/sales_report_documents.h"
#include "utils/stock/stock_take_report.h"
#include "utils/stock/transfer_documents.h"
#include "utils/suppliers/due_diligence_documents.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

Supplier supplierNamed(QString name)
{
    Supplier supplier;
    supplier.name = std::move(name);
    return supplier;
}

// The report's name takes no date of its own from the caller, so the 2025-03-03 in the expected
// names comes from this start time.
StockTakeSession sessionAt(QString location)
{
    return StockTakeSession::create({}, "l1", std::move(location), 0, StockTakeType::full,
        QDateTime(QDate(2025, 3, 3), QTime(9, 30)));
}

TEST(DocumentFileNames, AsThePartsGiveThemAndAlwaysInsideTheFolder)
{
    // The single-digit minutes and seconds show the zero padding: 14:05:09 becomes 140509.
    const QDateTime now(QDate(2025, 3, 3), QTime(14, 5, 9));
    const QDate today(2025, 3, 3);
    ShopifyOrder order;
    order.name = QStringLiteral("#1001");
    SupplierOrder purchase;
    // Longer than eight characters on purpose: names carry the first eight, in lower case for the
    // Excel file and in capitals for the PDF.
    purchase.id = QStringLiteral("abcdef123456");
    purchase.supplierId = QStringLiteral("s9");
    struct Row {
        QString made;
        QString expected;
    };
    // The builders do not share one cleaning rule, so merging them would break rows here. A
    // reorder name keeps the blank in "Oak Cellars" where a stock check puts an underscore, and
    // the attachment name shrinks " ..\" to one underscore where the stock check keeps the dots.
    const Row rows[] = {
        {ordersPdfFileName(now), "orders_20250303_140509.pdf"},
        {ordersCsvFileName(now), "orders_20250303_140509.csv"},
        {vatReceiptFileName(order), "vat_receipt_1001.pdf"},
        {stockTakeReportFileName(sessionAt("Shop Floor")), "stock_take_Shop_Floor_2025-03-03.pdf"},
        {stockTakeReportFileName(sessionAt("Shop/Floor")), "stock_take_Shop_Floor_2025-03-03.pdf"},
        {stockTakeReportFileName(sessionAt("..\\..\\Back\tRoom")), "stock_take_.._.._Back_Room_2025-03-03.pdf"},
        {pickingListFileName(now, ".pdf"), "picking_list_20250303_140509.pdf"},
        {pickingListFileName(now, ".csv"), "picking_list_20250303_140509.csv"},
        {restockListFileName(now, ".csv"), "restock_list_20250303_140509.csv"},
        {transferReportFileName(now), "transfer_report_20250303_140509.pdf"},
        {reorderFileName(supplierNamed("Oak Cellars"), ".xlsx"), "reorder_Oak Cellars.xlsx"},
        {reorderFileName(supplierNamed("A/B ..\\Wines"), ".pdf"), "reorder_A_B .._Wines.pdf"},
        {reorderFileName(std::nullopt, ".pdf"), "reorder_order.pdf"},
        {purchaseOrderAttachmentName("A/B ..\\Wines"), "purchase_order_A_B_Wines.pdf"},
        {orderExcelFileName(purchase), "order_abcdef12.xlsx"},
        {supplierOrderPdfName(purchase, supplierNamed("Ward Wines")), "purchase_order_ABCDEF12_Ward_Wines.pdf"},
        {supplierOrderPdfName(purchase, std::nullopt), "purchase_order_ABCDEF12_s9.pdf"},
        {stockCheckFileName("Oak Cellars", today), "stock_check_Oak_Cellars_20250303.pdf"},
        {stockCheckFileName("A/B ..\\Wines", today), "stock_check_A_B_.._Wines_20250303.pdf"},
        {bankLedgerFileName(today), "bank_ledger_20250303.pdf"},
        {ccLedgerFileName(today), "cc_ledger_20250303.pdf"},
        {salesReportFileName(SalesDimension::stream, QDate(2025, 3, 1), QDate(2025, 3, 31), ".csv"),
            "sales_stream_2025-03-01_to_2025-03-31.csv"},
        {dueDiligenceRegisterPdfFileName(), "supplier-due-diligence-register.pdf"},
        {dueDiligenceRegisterCsvFileName(), "supplier-due-diligence-register.csv"},
    };
    const QString downloads = QStringLiteral("/home/shop/Downloads");
    for (const Row& row : rows) {
        EXPECT_EQ(row.made, row.expected);
        // QFileInfo splits the path as text, so the folder need not exist. Dots inside a longer
        // name, as in "A_B .._Wines", are no step to the parent.
        const QFileInfo saved(pathInFolder(downloads, row.made));
        EXPECT_EQ(saved.absolutePath(), downloads) << row.made.toStdString();
        EXPECT_EQ(saved.fileName(), row.expected) << "a name given is saved as it is";
    }
}

} // namespace
