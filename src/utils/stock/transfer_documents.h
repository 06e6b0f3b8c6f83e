#pragma once

#include "models/online_store/shopify_location.h"
#include "models/stock/transfer_item.h"
#include "utils/export_service/csv_text.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin {

// The documents of a storage-to-shop transfer take its items in the order the caller
// keeps them and sort and group nothing; a product is named by its title and variant
// (itemLabel).

// The picking list taken into the storage room: one table of every item with its stock
// on record, the quantity to move and an empty column to tick, A4 portrait with 2 cm
// margins. Built on the thread pool.
QCoro::Task<QByteArray> buildPickingListPdf(QDateTime date, ShopifyLocation from, QList<TransferItem> items,
    ShopifyLocation to);
// The picking list as CSV rows: a title row, the locations and date, an empty row, the
// heading row and one row per item. Location names, products and variants are outside
// text.
QList<CsvRow> buildPickingListCsv(const QDateTime& date, const ShopifyLocation& from, const QList<TransferItem>& items,
    const ShopifyLocation& to);
// What a submitted transfer did: the items moved, the storage counts corrected and the
// items skipped for want of stock, each table in the items' order. Built on the thread
// pool.
QCoro::Task<QByteArray> buildTransferReportPdf(QDateTime date, QString fromName, QList<TransferItem> items,
    QString toName);

// "picking_list_", "restock_list_" and "transfer_report_" + the time as yyyyMMdd_HHmmss
// + the extension (".pdf" or ".csv").
QString pickingListFileName(const QDateTime& pickedAt, const QString& extension);
QString restockListFileName(const QDateTime& now, const QString& extension);
QString transferReportFileName(const QDateTime& pickedAt);

} // namespace ravelin
