#pragma once

#include "models/sales/daily_channel_sales.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

// The text forms of the daily histories kept in the box "sales_history": a JSON object
// from each day's local midnight, in the stored form of a time ("2025-03-01T00:00:00.000",
// stored::isoText), to its figures.
namespace ravelin {

// Each day's amount in pounds.
QByteArray encodeDailySales(const QMap<QDateTime, double>& days);
// Throws Error for text that is not an object whose keys are date-times and whose
// values are numbers.
QMap<QDateTime, double> decodeDailySales(const QByteArray& text);

// Each day's channel sales as an object of its thirteen figures.
QByteArray encodeDailyChannelSales(const QMap<QDateTime, DailyChannelSales>& days);
// Throws Error for text that is not an object whose keys are date-times and whose
// values are objects; a figure missing from a day reads as 0.
QMap<QDateTime, DailyChannelSales> decodeDailyChannelSales(const QByteArray& text);

} // namespace ravelin
