/*
 * Joins three monthly sources into one row per month. The cash-flow days are first summed by
 * month, then the month keys of the channel sums and the takings are merged, and each key is
 * looked up in both results. The keys must be written as CalendarDays::monthText writes them, or
 * fees and repayments will not meet their month.
 */
#include "utils/sales/income_by_month.h"

#include "utils/calendar_days.h"
#include "utils/pence.h"

#include <algorithm>

namespace ravelin {

QList<MonthlyIncome> incomeByMonth(const QMap<QString, DailyChannelSales>& channelMonths,
    const QMap<QString, double>& takingsMonths, const QList<CashFlowDay>& cashFlow)
{
    struct Outgoings {
        qint64 fees = 0;
        qint64 capital = 0;
    };
    QMap<QString, Outgoings> outgoings;
    for (const CashFlowDay& day : cashFlow) {
        Outgoings& month = outgoings[CalendarDays::monthText(day.date)];
        month.fees += day.feesPence;
        month.capital += day.capitalRepaymentsPence;
    }
    QStringList keys = channelMonths.keys();
    for (auto it = takingsMonths.cbegin(); it != takingsMonths.cend(); ++it) {
        // Keys already taken from the channel sums are skipped, so no month appears twice. Months
        // found only in the cash flow get no row.
        if (!channelMonths.contains(it.key()))
            keys.append(it.key());
    }
    std::sort(keys.begin(), keys.end(), std::greater<>());
    QList<MonthlyIncome> months;
    months.reserve(keys.size());
    for (const QString& key : keys) {
        // value() gives a default record for a month without channel sales and, unlike operator[],
        // adds nothing to the map.
        const DailyChannelSales sales = channelMonths.value(key);
        const Outgoings out = outgoings.value(key);
        MonthlyIncome month;
        month.monthKey = key;
        month.onlinePence = pence::fromPounds(sales.online);
        month.shopifyPosPence = pence::fromPounds(sales.shopifyPos);
        month.terminalPence = pence::fromPounds(sales.barTab) + pence::fromPounds(sales.posSale);
        month.otherPence = pence::fromPounds(sales.appOther) + pence::fromPounds(sales.unknown);
        // The bar tab is also part of terminalPence, so these fields overlap and do not add up to
        // the revenue.
        month.barPence = pence::fromPounds(sales.barTab) + pence::fromPounds(sales.customSaleRevenue);
        month.revenueExVatPence = pence::fromPounds(sales.totalRevenueExVat());
        month.cogsPence = pence::fromPounds(sales.cogs);
        month.cogsEstimatedPence = pence::fromPounds(sales.cogsEstimated);
        month.costedUnits = sales.costedUnits;
        month.uncostedUnits = sales.uncostedUnits;
        month.cardFeesPence = out.fees;
        month.capitalRepaymentsPence = out.capital;
        months.append(month);
    }
    return months;
}

} // namespace ravelin
