#include "utils/sales/history_months.h"

#include "utils/calendar_days.h"

#include <cmath>

namespace ravelin {

QList<HistoryMonthGroup> groupHistoryByMonth(const QList<CashFlowDay>& days)
{
    QMap<QString, HistoryMonthGroup> byKey;
    for (const CashFlowDay& day : days) {
        const QDate date = day.date.date();
        HistoryMonthGroup& group = byKey[CalendarDays::monthText(day.date)];
        if (group.days.isEmpty())
            group.month = QDateTime(QDate(date.year(), date.month(), 1), QTime(0, 0));
        group.days.append(day);
        group.totalSalesPence += day.salesPence + day.terminalPayoutsPence;
        group.totalRefundsPence += day.refundsPence;
        group.totalFeesPence += day.feesPence;
        group.totalCapitalPence += day.capitalRepaymentsPence;
        group.netPence += day.netPence();
    }
    QList<HistoryMonthGroup> groups;
    groups.reserve(byKey.size());
    for (auto it = byKey.cend(); it != byKey.cbegin();)
        groups.append(*--it);
    return groups;
}

MonthChannelSplit monthChannelSplit(const HistoryMonthGroup& group, const QMap<QDateTime, DailyChannelSales>& channels)
{
    DailyChannelTally tally;
    int found = 0;
    for (const CashFlowDay& day : group.days) {
        const auto record = channels.constFind(QDateTime(day.date.date(), QTime(0, 0)));
        if (record == channels.cend())
            continue;
        tally.add(*record);
        ++found;
    }
    return {tally.sales(), found};
}

int estimatedCostShare(double cogs, double cogsEstimated)
{
    return cogs > 0 ? int(std::lround(cogsEstimated / cogs * 100)) : 0;
}

} // namespace ravelin
