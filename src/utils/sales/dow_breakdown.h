#pragma once

#include "models/sales/daily_channel_sales.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// Which days of the week earn the most: each weekday's average per calendar day over a
// range of the daily sales by channel, for the shop, online or both, with the same
// averages per season beside each other. Pure; amounts summed in whole pence, and a day
// the shop was shut still counts, lowering its weekday's average.
namespace ravelin {

// How much history the breakdown looks at, in the order of its chips.
enum class DowWindow { last90, last12Months, last24Months, everything };
inline constexpr std::array<DowWindow, 4> kDowWindows = {
    DowWindow::last90, DowWindow::last12Months, DowWindow::last24Months, DowWindow::everything};
// 90, 365, 730, and 0 for no limit.
int dowWindowDays(DowWindow window);
// "Last 90 days" … "All history".
QString dowWindowLabel(DowWindow window);

// Which sales count: the shop is every channel but the online store, sales of unknown
// channel included.
enum class DowChannel { shop, online, all };
inline constexpr std::array<DowChannel, 3> kDowChannels = {DowChannel::shop, DowChannel::online, DowChannel::all};
// "Shop", "Online", "All sales".
QString dowChannelLabel(DowChannel channel);
// The day's takings of the channel, in whole pence.
qint64 dowChannelPence(const DailyChannelSales& day, DowChannel channel);

// The festive season is November and December, the summer June to August.
enum class Season { festive, summer, rest };
inline constexpr std::array<Season, 3> kSeasons = {Season::festive, Season::summer, Season::rest};
// "Festive", "Summer", "Rest".
QString seasonLabel(Season season);
Season seasonOf(int month);

// One weekday's figures: its takings over the days counted, how many calendar days of
// that weekday the range holds and how many of them took nothing.
struct DowStat {
    int weekday = 1;
    qint64 totalPence = 0;
    int days = 0;
    int zeroDays = 0;

    // Pence per day; 0 without days.
    double averagePence() const { return days > 0 ? double(totalPence) / days : 0; }
    bool operator==(const DowStat&) const = default;
};

struct DowBreakdown {
    // Exactly seven, Monday first.
    QList<DowStat> stats;

    // The weekday with the highest average above 0, the earlier one on a tie; none when
    // no weekday took anything.
    std::optional<DowStat> bestDay() const;
    bool operator==(const DowBreakdown&) const = default;
};

// One weekday's average in each season the range holds it in.
struct SeasonalDowRow {
    int weekday = 1;
    QMap<Season, double> averagesPence;

    bool operator==(const SeasonalDowRow&) const = default;
};

// The days a breakdown covers, both ends included.
struct DowRange {
    QDateTime from;
    QDateTime to;

    bool operator==(const DowRange&) const = default;
};

// The shop's and the online store's parts of the takings, adding up to 1.
struct ChannelShares {
    double onlineShare = 0;
    double shopShare = 0;

    bool operator==(const ChannelShares&) const = default;
};

struct ShopVsOnline {
    DowBreakdown online;
    DowBreakdown shop;

    bool operator==(const ShopVsOnline&) const = default;
};

using ChannelDays = QMap<QDateTime, DailyChannelSales>;

// The window's days ending on the newest day held (not necessarily today), clamped to the
// oldest; none for an empty history.
std::optional<DowRange> dowRangeOf(const ChannelDays& history, DowWindow window);
// Walks every calendar day from `from` to `to`, only those of the season when given.
DowBreakdown buildDowBreakdown(DowChannel channel, const QDateTime& from, const ChannelDays& history,
    const QDateTime& to, std::optional<Season> season = std::nullopt);
// Seven rows, Monday first.
QList<SeasonalDowRow> buildSeasonalOverlay(
    DowChannel channel, const QDateTime& from, const ChannelDays& history, const QDateTime& to);
// None when the range took nothing.
std::optional<ChannelShares> channelShares(const ChannelDays& history, const QDateTime& from, const QDateTime& to);

// A share as a whole percentage, halves away from zero.
int sharePercent(double share);
// "Monday" … "Sunday", and "Mon" … "Sun".
QString weekdayName(int weekday);
QString weekdayShortName(int weekday);

} // namespace ravelin
