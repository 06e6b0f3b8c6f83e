#pragma once

#include "models/sales/daily_channel_sales.h"

#include <QDateTime>
#include <QMap>
#include <QString>

#include <optional>

// The daily histories of the online store's sales: maps from the local midnight of a
// calendar day to that day's figures, read from the store in whole months and kept on
// the device.
namespace ravelin {

// How far back a history reaches when nothing sets its floor.
inline constexpr int kSalesHistoryMonths = 24;

// The first day the next fetch reads: the floor with nothing held, else the newest day
// held less 7 calendar days, never before the floor. The floor is the given one, else
// the local midnight 24 months before now on the same day of the month (a day the month
// lacks runs on into the next). The store's client widens it to the 1st of its month.
QDateTime incrementalFetchFrom(
    const std::optional<QDateTime>& newestDay, const QDateTime& now, const std::optional<QDateTime>& backfillFloor = {});

template <typename V>
QDateTime incrementalFetchFrom(
    const QMap<QDateTime, V>& existing, const QDateTime& now, const std::optional<QDateTime>& backfillFloor = {})
{
    return incrementalFetchFrom(
        existing.isEmpty() ? std::nullopt : std::optional<QDateTime>(existing.lastKey()), now, backfillFloor);
}

// Every day held, with every fetched day written over it: a day in both takes the
// fetched figures whole, never a sum.
template <typename V>
QMap<QDateTime, V> mergeDailySales(QMap<QDateTime, V> existing, const QMap<QDateTime, V>& fetched)
{
    for (auto day = fetched.cbegin(); day != fetched.cend(); ++day)
        existing.insert(day.key(), day.value());
    return existing;
}

// Each month's days (keyed "yyyy-MM") added field by field, amounts to the penny.
QMap<QString, DailyChannelSales> salesByMonth(const QMap<QDateTime, DailyChannelSales>& days);

} // namespace ravelin
