#pragma once

#include "models/payables/cash_flow_day.h"
#include "models/sales/daily_channel_sales.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace ravelin {

// One calendar month of past cash-flow days, its sums in whole pence.
struct HistoryMonthGroup {
    // The first day of the month, local midnight.
    QDateTime month;
    // The month's days in the order they were given.
    QList<CashFlowDay> days;
    // Sales and card-terminal payouts.
    qint64 totalSalesPence = 0;
    qint64 totalRefundsPence = 0;
    qint64 totalFeesPence = 0;
    qint64 totalCapitalPence = 0;
    qint64 netPence = 0;
};

// The days under their months, newest month first.
QList<HistoryMonthGroup> groupHistoryByMonth(const QList<CashFlowDay>& days);

// The channel records (at local midnight) of the month beginning at `month`, in date
// order, pointing into `channels`; and the one of a date among them, or null.
QList<QPair<QDate, const DailyChannelSales*>> monthChannelRecords(
    const QDateTime& month, const QMap<QDateTime, DailyChannelSales>& channels);
const DailyChannelSales* channelRecordOf(const QList<QPair<QDate, const DailyChannelSales*>>& records, const QDate& date);

// The channel records of a month's days summed (through the pence tally), and how many
// of its days had one.
struct MonthChannelSplit {
    DailyChannelSales sales;
    int days = 0;
};
MonthChannelSplit monthChannelSplit(const HistoryMonthGroup& group, const QMap<QDateTime, DailyChannelSales>& channels);

// The share of the cost of goods that was estimated, as a whole percentage (0 when the
// cost is not above 0).
int estimatedCostShare(double cogs, double cogsEstimated);

} // namespace ravelin
