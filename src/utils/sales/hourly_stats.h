#pragma once

#include "models/people/shop_hours_config.h"
#include "models/sales/sales_aggregates.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

// Takings by hour of the day: every order's total and time, averaged per calendar day in
// each of the 24 local hours, for the shop, online or both, over all days or per
// weekday; the busiest hour, open hours that took nothing and hours that took money
// outside the opening hours. Pure; amounts summed in whole pence.
namespace ravelin {

// How far back the analysis looks, in the order of its chips.
enum class HourWindow { last30, last90, last12Months, everything };
inline constexpr std::array<HourWindow, 4> kHourWindows = {
    HourWindow::last30, HourWindow::last90, HourWindow::last12Months, HourWindow::everything};
// 30, 90, 365, and 0 for no limit.
int hourWindowDays(HourWindow window);
// "Last 30 days" … "All history".
QString hourWindowLabel(HourWindow window);

// Which sales count: the shop is every sale not made through the online store.
enum class HourChannel { shop, online, all };
inline constexpr std::array<HourChannel, 3> kHourChannels = {HourChannel::shop, HourChannel::online, HourChannel::all};
// "Shop", "Online", "All sales".
QString hourChannelLabel(HourChannel channel);
bool hourChannelAdmits(HourChannel channel, const HourlySale& sale);

// The calendar days from the local day of a window's earliest sale up to today, in all
// and per weekday (1 = Monday).
struct WindowShape {
    QMap<int, int> byWeekday;
    int days = 0;

    bool operator==(const WindowShape&) const = default;
};

// One hour of the day over the days counted.
struct HourStat {
    int hour = 0;
    qint64 totalPence = 0;
    int count = 0;
    int days = 0;

    // Pence per day, sales per day and pence per sale; 0 without days (or sales).
    double averagePence() const { return days > 0 ? double(totalPence) / days : 0; }
    double salesPerDay() const { return days > 0 ? double(count) / days : 0; }
    double averageSalePence() const { return count > 0 ? double(totalPence) / count : 0; }
    bool operator==(const HourStat&) const = default;
};

// A weekday's opening hours, in minutes after midnight.
struct OpenWindow {
    int closeMinutes = 0;
    bool isOpen = false;
    int openMinutes = 0;

    bool operator==(const OpenWindow&) const = default;
};

// The weekday's hours as the configuration holds them; none when it has no entry.
std::optional<OpenWindow> openWindowOf(const ShopHoursConfig& config, int weekday);
// Any overlap of the hour with an open window counts: open from 08:30, 8am–9am is in it;
// closing at 17:00, 5pm–6pm is not.
bool inOpenWindow(int hour, const std::optional<OpenWindow>& window);

// The sales, given in time order, from local midnight of the day the window's length
// before today (all of them for the whole history).
QList<HourlySale> hourlySalesInWindow(const QList<HourlySale>& sales, HourWindow window, const QDateTime& now);
// Every channel's sales set the shape: the days since the earliest sale of any.
WindowShape hourWindowShape(const QList<HourlySale>& sales, const QDateTime& now);
// Hours 0 to 23, each averaged over `days`.
QList<HourStat> hourlyStats(const QList<HourlySale>& sales, HourChannel channel, int days);
// For each weekday of byWeekday, 24 hours averaged over that weekday's days.
QMap<int, QList<HourStat>> hourlyStatsByWeekday(
    const QList<HourlySale>& sales, HourChannel channel, const QMap<int, int>& byWeekday);
// The hour with the highest average among those with a sale, the earlier on a tie.
std::optional<HourStat> peakHour(const QList<HourStat>& stats);
// Hours in the open window without a sale, once the figures cover 5 days or more.
QList<HourStat> deadOpenHours(const QList<HourStat>& stats, const std::optional<OpenWindow>& window);
// Hours with a sale outside the open window (every one on a closed day).
QList<HourStat> takingsOutsideHours(const QList<HourStat>& stats, const std::optional<OpenWindow>& window);

// "12am", "1am" … "11am", "12pm", "1pm" … "11pm".
QString hourLabel(int hour);
// "11am–12pm", "11pm–12am".
QString hourRangeLabel(int hour);

} // namespace ravelin
