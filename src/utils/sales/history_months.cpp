/*
 * Rolls past cash-flow days up into months and sets the channel sales of the same dates beside
 * them. groupHistoryByMonth makes the groups; monthChannelSplit then takes one group, narrows the
 * channel map to its month through monthChannelRecords and finds each day's record with
 * channelRecordOf. Those records are pointers into the caller's map, so the map must stay alive
 * and unchanged while they are in use.
 */
#include "utils/sales/history_months.h"

#include "utils/calendar_days.h"

#include <algorithm>
#include <cmath>

namespace ravelin {

QList<HistoryMonthGroup> groupHistoryByMonth(const QList<CashFlowDay>& days)
{
    // Months keyed by year and month as one number, which sorts as the "yyyy-MM" text
    // does; days of one month usually come together, so the last month is tried first.
    QMap<int, HistoryMonthGroup> byMonth;
    int lastKey = 0;
    HistoryMonthGroup* last = nullptr;
    for (const CashFlowDay& day : days) {
        const QDate date = day.date.date();
        // December 2023 gives 2023 * 12 + 11 = 24287 and January 2024 gives 24288, so months stay
        // in order across a year end.
        const int key = date.year() * 12 + date.month() - 1;
        if (!last || key != lastKey) {
            lastKey = key;
            // The pointer stays good while other months are added, since QMap keeps its nodes in
            // place and byMonth is never copied.
            last = &byMonth[key];
            if (last->days.isEmpty())
                last->month = QDateTime(QDate(date.year(), date.month(), 1), QTime(0, 0));
        }
        HistoryMonthGroup& group = *last;
        group.days.append(day);
        group.totalSalesPence += day.salesPence + day.terminalPayoutsPence;
        group.totalRefundsPence += day.refundsPence;
        group.totalFeesPence += day.feesPence;
        group.totalCapitalPence += day.capitalRepaymentsPence;
        group.netPence += day.netPence();
    }
    QList<HistoryMonthGroup> groups;
    groups.reserve(byMonth.size());
    // The iterator steps back before it is read, so the walk starts at the newest month and an
    // empty map gives no groups.
    for (auto it = byMonth.cend(); it != byMonth.cbegin();)
        groups.append(*--it);
    return groups;
}

QList<QPair<QDate, const DailyChannelSales*>> monthChannelRecords(
    const QDateTime& month, const QMap<QDateTime, DailyChannelSales>& channels)
{
    QList<QPair<QDate, const DailyChannelSales*>> records;
    const QDate first = month.date();
    const QDate next = QDate(first.year(), first.month(), 1).addMonths(1);
    for (auto it = channels.lowerBound(QDateTime(first, QTime(0, 0))); it != channels.cend(); ++it) {
        const QDate date = it.key().date();
        if (date >= next)
            break;
        if (it.key().time() == QTime(0, 0))
            records.append({date, &it.value()});
    }
    return records;
}

const DailyChannelSales* channelRecordOf(const QList<QPair<QDate, const DailyChannelSales*>>& records, const QDate& date)
{
    // The binary search needs ascending dates, the order in which monthChannelRecords returns
    // them.
    const auto found = std::lower_bound(records.cbegin(), records.cend(), date,
        [](const QPair<QDate, const DailyChannelSales*>& record, const QDate& day) { return record.first < day; });
    return found != records.cend() && found->first == date ? found->second : nullptr;
}

MonthChannelSplit monthChannelSplit(const HistoryMonthGroup& group, const QMap<QDateTime, DailyChannelSales>& channels)
{
    const QList<QPair<QDate, const DailyChannelSales*>> records = monthChannelRecords(group.month, channels);
    DailyChannelTally tally;
    int found = 0;
    for (const CashFlowDay& day : group.days) {
        const DailyChannelSales* record = channelRecordOf(records, day.date.date());
        if (!record)
            continue;
        tally.add(*record);
        ++found;
    }
    return {tally.sales(), found};
}

int estimatedCostShare(double cogs, double cogsEstimated)
{
    // Halves round away from zero: 10 of 80 is 12.5, which gives 13.
    return cogs > 0 ? int(std::lround(cogsEstimated / cogs * 100)) : 0;
}

} // namespace ravelin
