/*
 * Rebuilds past cash-flow days from sales history and payouts. The history is first summed by
 * calendar date, then the days are walked backwards from yesterday, real payout figures taking
 * precedence over estimates. Amounts become whole pence before they are stored.
 */
#include "utils/payables/historical_cash_flow.h"

#include "utils/pence.h"

namespace ravelin {

double meanCardFeeShare(const QList<ShopifyPayout>& payouts)
{
    double shares = 0;
    int counted = 0;
    for (const ShopifyPayout& payout : payouts) {
        // Net sales are after refunds, so adding these back gives the gross.
        const double gross = payout.netSales + payout.refunds;
        if (payout.status != PayoutStatus::paid || gross <= 0 || payout.fees <= 0)
            continue;
        // Each payout weighs the same whatever its size: fees of 2 on 100 and 1 on 20 give (0.02 +
        // 0.05) / 2 = 0.035, not 3 / 120.
        shares += payout.fees / gross;
        ++counted;
    }
    return counted == 0 ? kDefaultCardFeeShare : shares / counted;
}

QList<CashFlowDay> historicalCashFlow(const QMap<QDateTime, double>& history, const QList<ShopifyPayout>& payouts,
    const QMap<QDate, ShopifyPayout>& payoutsByDay, const std::optional<CapitalLoan>& capital, const QDate& today)
{
    QList<CashFlowDay> days;
    if (history.isEmpty())
        return days;
    QMap<QDate, qint64> salesByDate;
    for (auto it = history.cbegin(); it != history.cend(); ++it)
        salesByDate[it.key().date()] += pence::fromPounds(it.value());
    // The map is sorted and, after the early return, not empty, as firstKey needs.
    const QDate earliest = salesByDate.firstKey();
    const double feeShare = meanCardFeeShare(payouts);
    const double repaymentShare = capital ? capital->repaymentPercentage : 0;
    // The count is negative when the history starts after today, hence the floor of 0.
    days.reserve(qMax<qint64>(0, earliest.daysTo(today)));
    for (QDate date = today.addDays(-1); date >= earliest; date = date.addDays(-1)) {
        CashFlowDay day;
        day.date = QDateTime(date, QTime(0, 0));
        const auto payout = payoutsByDay.constFind(date);
        if (payout != payoutsByDay.cend()) {
            day.salesPence = pence::fromPounds(payout->netSales + payout->refunds);
            day.refundsPence = pence::fromPounds(payout->refunds);
            day.feesPence = pence::fromPounds(payout->fees);
        } else {
            // A date missing from the history gives 0 sales, and so no fees.
            day.salesPence = salesByDate.value(date);
            day.feesPence = pence::rounded(double(day.salesPence) * feeShare);
        }
        day.capitalRepaymentsPence = pence::rounded(double(day.salesPence) * repaymentShare);
        days.append(day);
    }
    return days;
}

} // namespace ravelin
