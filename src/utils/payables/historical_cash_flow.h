#pragma once

#include "models/online_store/shopify_payout.h"
#include "models/payables/capital_loan.h"
#include "models/payables/cash_flow_day.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>

#include <optional>

namespace ravelin {

// The card-fee share assumed for a day without a payout when no paid payout gives one.
inline constexpr double kDefaultCardFeeShare = 0.016;

// The mean of fees ÷ gross charges over the paid payouts whose gross charges and fees
// are both above 0; kDefaultCardFeeShare without one.
double meanCardFeeShare(const QList<ShopifyPayout>& payouts);

// The past days of the cash flow, from the day before `today` back to the earliest day
// of the sales history, newest first; empty for an empty history. A day with a payout
// (the day's payout of `payoutsByDay`) takes its gross charges, refunds and fees; else
// the day's sales from the history and fees at the mean share. Capital repayments are
// the day's sales times the advance's repayment share.
QList<CashFlowDay> historicalCashFlow(const QMap<QDateTime, double>& history, const QList<ShopifyPayout>& payouts,
    const QMap<QDate, ShopifyPayout>& payoutsByDay, const std::optional<CapitalLoan>& capital, const QDate& today);

} // namespace ravelin
