/*
 * Sorts timed sales into the 24 local hours of the day and picks out the hours that stand out.
 * hourlySalesInWindow cuts the list to a period, and hourWindowShape counts the calendar days that
 * hourlyStats and hourlyStatsByWeekday take as divisors. Both of these place a sale through
 * HourlyLocalSlots and add it with hourlyAddSale. Their lists then feed peakHour, deadOpenHours
 * and takingsOutsideHours, the last two judged against a weekday's opening hours from
 * openWindowOf.
 */
#include "utils/sales/hourly_stats.h"

#include "utils/calendar_days.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

namespace {

// 24 empty hours over `days`.
QList<HourStat> hourlyEmptyHours(int days)
{
    // Each hour sits at the index of its own number, which hourlyAddSale relies on. Hours without
    // sales stay in the list, with the same divisor as the rest.
    QList<HourStat> hours;
    hours.reserve(24);
    for (int hour = 0; hour < 24; ++hour)
        hours.append(HourStat{hour, 0, 0, days});
    return hours;
}

// The local weekday (1 Monday … 7 Sunday) and hour of instants. Asking the system for
// each of tens of thousands of sales is most of the time of a profile, so the offset
// from UTC is asked for at both ends of each UTC day met and, where they agree, held for
// the whole day; a day whose offset changes, or an invalid instant, is asked sale by sale.
class HourlyLocalSlots {
public:
    struct Slot {
        int weekday = 0;
        int hour = -1;
    };

    Slot of(const QDateTime& at)
    {
        if (!at.isValid())
            return asked(at);
        const qint64 ms = at.toMSecsSinceEpoch();
        const qint64 day = hourlyFloorDiv(ms, kDayMs);
        // Only the last UTC day is remembered, so sales in time order cost two offset lookups a
        // day, while a shuffled list would ask again at each change of day.
        if (!day_ || *day_ != day) {
            day_ = day;
            offsetMs_ = offsetMsAt(day * kDayMs);
            steady_ = offsetMs_ == offsetMsAt(day * kDayMs + kDayMs - 1);
        }
        if (!steady_)
            return asked(at);
        // The shift can move a sale into another day, so the day is worked out again: 23:30 UTC at
        // an offset of one hour is 00:30, hour 0 of the next local day.
        const qint64 local = ms + offsetMs_;
        // Counted from Monday as 0, day 0 gives 3, then 3 + 1 = 4 for Thursday; day 4 gives 7 - 7
        // = 0, then 1 for Monday.
        const qint64 localDay = hourlyFloorDiv(local, kDayMs);
        // 1 January 1970 was a Thursday.
        return {int(localDay + 3 - hourlyFloorDiv(localDay + 3, 7) * 7) + 1, int((local - localDay * kDayMs) / kHourMs)};
    }

private:
    static constexpr qint64 kHourMs = 3'600'000;
    static constexpr qint64 kDayMs = 24 * kHourMs;

    // Plain division rounds towards zero, which would put times just before 1970 in day 0; here -1
    // ms falls in day -1.
    static qint64 hourlyFloorDiv(qint64 value, qint64 by) { return value / by - (value % by < 0 ? 1 : 0); }

    static qint64 offsetMsAt(qint64 ms)
    {
        return qint64(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toLocalTime().offsetFromUtc()) * 1000;
    }

    static Slot asked(const QDateTime& at)
    {
        const QDateTime local = at.toLocalTime();
        return {local.date().dayOfWeek(), local.time().hour()};
    }

    std::optional<qint64> day_;
    qint64 offsetMs_ = 0;
    bool steady_ = false;
};

void hourlyAddSale(QList<HourStat>& hours, int hour, const HourlySale& sale)
{
    HourStat& stat = hours[hour];
    // Each sale becomes pence before it is added, so fractions of a pound do not build up in a
    // floating-point sum.
    stat.totalPence = pence::add(stat.totalPence, pence::fromPounds(sale.amount));
    ++stat.count;
}

} // namespace

int hourWindowDays(HourWindow window)
{
    switch (window) {
    case HourWindow::last30: return 30;
    case HourWindow::last90: return 90;
    case HourWindow::last12Months: return 365;
    // 0 means no limit, and hourlySalesInWindow tests for it before it works out a start.
    case HourWindow::everything: return 0;
    }
    return 0;
}

QString hourWindowLabel(HourWindow window)
{
    switch (window) {
    case HourWindow::last30: return QStringLiteral("Last 30 days");
    case HourWindow::last90: return QStringLiteral("Last 90 days");
    case HourWindow::last12Months: return QStringLiteral("Last 12 months");
    case HourWindow::everything: return QStringLiteral("All history");
    }
    return {};
}

QString hourChannelLabel(HourChannel channel)
{
    switch (channel) {
    case HourChannel::shop: return QStringLiteral("Shop");
    case HourChannel::online: return QStringLiteral("Online");
    case HourChannel::all: return QStringLiteral("All sales");
    }
    return {};
}

bool hourChannelAdmits(HourChannel channel, const HourlySale& sale)
{
    switch (channel) {
    case HourChannel::shop: return !sale.isOnline;
    case HourChannel::online: return sale.isOnline;
    case HourChannel::all: return true;
    }
    return false;
}

std::optional<OpenWindow> openWindowOf(const ShopHoursConfig& config, int weekday)
{
    const auto found = config.days.constFind(weekday);
    if (found == config.days.cend())
        return std::nullopt;
    // The values follow the member order of OpenWindow, closing time first; swapping the two times
    // would still compile.
    return OpenWindow{found->closeMinutes, found->isOpen, found->openMinutes};
}

bool inOpenWindow(int hour, const std::optional<OpenWindow>& window)
{
    // Both comparisons are strict, so merely touching is no overlap. Opening at 08:30 is 510 <
    // 540, which admits hour 8; closing at 17:00 is 1020 < 1020, false, which leaves hour 17 out.
    // No entry counts as closed.
    return window && window->isOpen && window->openMinutes < (hour + 1) * 60 && hour * 60 < window->closeMinutes;
}

QList<HourlySale> hourlySalesInWindow(const QList<HourlySale>& sales, HourWindow window, const QDateTime& now)
{
    const int days = hourWindowDays(window);
    if (days == 0 || sales.isEmpty())
        return sales;
    // Counted from the start of today, not from the present moment: at 15:00 on 31 March the
    // 30-day window begins as 1 March does, and today comes on top of the 30 days.
    const QDateTime from = CalendarDays::addDays(CalendarDays::dayOf(now.toLocalTime()), -days);
    // The list is in time order: the window is its tail.
    const auto first = std::partition_point(
        sales.cbegin(), sales.cend(), [&](const HourlySale& sale) { return sale.at < from; });
    return QList<HourlySale>(first, sales.cend());
}

WindowShape hourWindowShape(const QList<HourlySale>& sales, const QDateTime& now)
{
    WindowShape shape;
    if (sales.isEmpty())
        return shape;
    QDateTime earliest = sales.first().at;
    // The whole list is scanned, so unlike hourlySalesInWindow this does not depend on time order.
    for (const HourlySale& sale : sales)
        earliest = std::min(earliest, sale.at);
    const QDate today = now.toLocalTime().date();
    // Both ends count, so a first sale made today gives 1 day. Stepping by date keeps days of 23
    // or 25 hours as one day each. Weekdays not met get no entry.
    for (QDate day = earliest.toLocalTime().date(); day <= today; day = day.addDays(1)) {
        ++shape.days;
        ++shape.byWeekday[day.dayOfWeek()];
    }
    return shape;
}

QList<HourStat> hourlyStats(const QList<HourlySale>& sales, HourChannel channel, int days)
{
    QList<HourStat> hours = hourlyEmptyHours(days);
    HourlyLocalSlots local;
    for (const HourlySale& sale : sales) {
        if (hourChannelAdmits(channel, sale))
            hourlyAddSale(hours, local.of(sale.at).hour, sale);
    }
    return hours;
}

QMap<int, QList<HourStat>> hourlyStatsByWeekday(
    const QList<HourlySale>& sales, HourChannel channel, const QMap<int, int>& byWeekday)
{
    QMap<int, QList<HourStat>> result;
    for (auto weekday = byWeekday.cbegin(); weekday != byWeekday.cend(); ++weekday)
        result.insert(weekday.key(), hourlyEmptyHours(weekday.value()));
    HourlyLocalSlots local;
    for (const HourlySale& sale : sales) {
        if (!hourChannelAdmits(channel, sale))
            continue;
        const HourlyLocalSlots::Slot slot = local.of(sale.at);
        // A sale on a weekday that byWeekday lacks is left out, since there is no day count to
        // average it over.
        const auto found = result.find(slot.weekday);
        if (found != result.end())
            hourlyAddSale(found.value(), slot.hour, sale);
    }
    return result;
}

std::optional<HourStat> peakHour(const QList<HourStat>& stats)
{
    std::optional<HourStat> peak;
    for (const HourStat& stat : stats) {
        if (stat.count == 0)
            continue;
        // Only a strictly higher average replaces the peak, which is what keeps the earlier hour
        // on a tie.
        if (!peak || stat.averagePence() > peak->averagePence())
            peak = stat;
    }
    return peak;
}

QList<HourStat> deadOpenHours(const QList<HourStat>& stats, const std::optional<OpenWindow>& window)
{
    QList<HourStat> dead;
    for (const HourStat& stat : stats) {
        // In a list for one weekday, days counts that weekday alone, so five Mondays are needed
        // before a Monday hour is reported.
        if (stat.count == 0 && stat.days >= 5 && inOpenWindow(stat.hour, window))
            dead.append(stat);
    }
    return dead;
}

QList<HourStat> takingsOutsideHours(const QList<HourStat>& stats, const std::optional<OpenWindow>& window)
{
    QList<HourStat> outside;
    for (const HourStat& stat : stats) {
        if (stat.count >= 1 && !inOpenWindow(stat.hour, window))
            outside.append(stat);
    }
    return outside;
}

QString hourLabel(int hour)
{
    if (hour == 0)
        return QStringLiteral("12am");
    if (hour < 12)
        return QString::number(hour) + QStringLiteral("am");
    if (hour == 12)
        return QStringLiteral("12pm");
    return QString::number(hour - 12) + QStringLiteral("pm");
}

// The remainder wraps hour 23 round to 0, so its range ends in "12am".
QString hourRangeLabel(int hour) { return hourLabel(hour) + QChar(0x2013) + hourLabel((hour + 1) % 24); }

} // namespace ravelin
