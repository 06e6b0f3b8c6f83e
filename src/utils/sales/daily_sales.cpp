#include "utils/sales/daily_sales.h"

#include "utils/calendar_days.h"

namespace ravelin {

QDateTime incrementalFetchFrom(
    const std::optional<QDateTime>& newestDay, const QDateTime& now, const std::optional<QDateTime>& backfillFloor)
{
    const QDateTime floor = backfillFloor ? *backfillFloor
                                          : CalendarDays::dayOf(CalendarDays::addMonths(now, -kSalesHistoryMonths));
    if (!newestDay)
        return floor;
    const QDateTime start = CalendarDays::dayOf(CalendarDays::addDays(*newestDay, -7));
    return start < floor ? floor : start;
}

QMap<QString, DailyChannelSales> salesByMonth(const QMap<QDateTime, DailyChannelSales>& days)
{
    QMap<QString, DailyChannelTally> tallies;
    for (auto day = days.cbegin(); day != days.cend(); ++day)
        tallies[CalendarDays::monthText(day.key())].add(day.value());
    QMap<QString, DailyChannelSales> months;
    for (auto month = tallies.cbegin(); month != tallies.cend(); ++month)
        months.insert(month.key(), month.value().sales());
    return months;
}

} // namespace ravelin
