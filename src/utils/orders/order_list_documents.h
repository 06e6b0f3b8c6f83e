#pragma once

#include "models/online_store/shopify_order.h"
#include "utils/export_service/csv_text.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin {

// The colour of an order's payment state and of its fulfilment state on the printed
// list, compared in capitals; grey for any other state, an empty one included.
QColor financialStatusColour(const QString& status);
QColor fulfillmentStatusColour(const QString& status);
// Whether a shipping method's title names an express service ("next day", "special
// delivery", …), in any case.
bool isExpressPostage(const QString& title);

// The printed list of orders in the order given: a header on every page (the title,
// the day printed and the number of orders), then one boxed card per order with its
// states, addresses, postage, note and lines, kept on one page when it fits and
// continued over pages when it does not. A4 portrait, 32 pt margins. Built on the
// thread pool.
QCoro::Task<QByteArray> buildOrdersPdf(QList<ShopifyOrder> orders, QString title, QDate printedOn);

// The orders as CSV rows, the heading row first, one row of nine cells per order. The
// customer's name, e-mail, address and shipping method are outside text.
QList<CsvRow> buildOrdersCsv(const QList<ShopifyOrder>& orders);

// "orders_" + the local time as yyyyMMdd_HHmmss + ".pdf" or ".csv".
QString ordersPdfFileName(const QDateTime& now);
QString ordersCsvFileName(const QDateTime& now);

} // namespace ravelin
