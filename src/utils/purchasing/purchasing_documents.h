#pragma once

#include "models/purchasing/reorder_row.h"
#include "models/purchasing/stock_check_item.h"
#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin {

// The reorder spreadsheet: the sheet "Reorder" (headings bold on dark green, one row of
// typed cells per row in the order given, then the total of the line costs) and the
// sheet "Info" (the supplier, or "All Suppliers", and the date). Nothing is rounded, and
// every name is a text cell. Throws ravelin::Error when the spreadsheet writer fails.
QByteArray buildReorderExcel(const QDateTime& date, const QList<ReorderRow>& rows, const std::optional<Supplier>& supplier);
// A saved purchase order in the reorder layout, its lines in order with no stock figures,
// dated when it was made.
QByteArray buildOrderExcel(const SupplierOrder& order, const std::optional<Supplier>& supplier);
// The order's lines as reorder rows: the product name (and " — " + the variant title when
// there is one), the supplier's code, no stock figures, the cases ordered and their price.
QList<ReorderRow> reorderRowsOf(const SupplierOrder& order);

// Who a purchase order is from: the shop's name and its business address (lines), as
// the settings hold them; either may be empty.
struct OrderSender {
    QString shopName;
    QString address;
};

// The order's reference, as its documents and tab show it: the first 8 characters of
// its id in capitals ("ABCDEF12").
QString supplierOrderRef(const SupplierOrder& order);
// The purchase order document: "Purchase Order", from the shop (its name and address,
// when set), to the supplier (its orders e-mail and minimum order when it has them; the
// order's supplier id when it is not known), the date it was sent (else made), its
// reference and status; the lines with their pack, quantity, unit price and total; the
// order's total and its notes. The heading comes again on every page; A4 portrait with
// 2 cm margins. Built on the thread pool.
QCoro::Task<QByteArray> buildSupplierOrderPdf(SupplierOrder order, std::optional<Supplier> supplier, OrderSender from);
// The purchase order's file: "purchase_order_" + its reference + "_" + the supplier's
// name (the order's supplier id when it is not known), every run of characters other
// than A–Z, a–z and 0–9 made one "_", + ".pdf".
QString supplierOrderPdfName(const SupplierOrder& order, const std::optional<Supplier>& supplier);
// The reorder list to send a supplier: one table without prices, A4 portrait with 2 cm
// margins. Built on the thread pool.
QCoro::Task<QByteArray> buildReorderPdf(QDateTime date, QList<ReorderRow> rows, std::optional<Supplier> supplier);
// The supplier stock check: how many items were counted and how many differ, then one
// table of every item in the order given. Built on the thread pool.
QCoro::Task<QByteArray> buildSupplierStockCheckPdf(QDateTime date, QList<StockCheckItem> items, QString supplierName);

// "reorder_" + the supplier's name (or "order" without one) + the extension (".xlsx" or
// ".pdf"), made safe.
QString reorderFileName(const std::optional<Supplier>& supplier, const QString& extension);
// The e-mailed reorder's attachment: "purchase_order_" + the name with every run of
// characters other than A–Z, a–z and 0–9 made one "_" + ".pdf".
QString purchaseOrderAttachmentName(const QString& supplierName);
// "order_" + the first 8 characters of the order's id + ".xlsx", made safe.
QString orderExcelFileName(const SupplierOrder& order);
// "stock_check_" + the supplier's name with every blank made "_" + "_" + the day as
// yyyyMMdd + ".pdf", made safe.
QString stockCheckFileName(const QString& supplierName, const QDate& today);

} // namespace ravelin
