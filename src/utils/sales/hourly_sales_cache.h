#pragma once

#include "models/sales/sales_aggregates.h"

#include <QByteArray>
#include <QList>

// The text form of the hourly sales kept in the box "sales_by_hour": a JSON list of
// {"at": the UTC time as ISO-8601 ending in "Z", "amount": pounds, "online": bool}, one
// per sale, in time order.
namespace ravelin {

QByteArray encodeHourlySales(const QList<HourlySale>& sales);
// Throws Error for text that is not such a list or a time that does not read; a missing
// "online" reads as false, and any number as the amount.
QList<HourlySale> decodeHourlySales(const QByteArray& text);

} // namespace ravelin
