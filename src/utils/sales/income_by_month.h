#pragma once

#include "models/payables/cash_flow_day.h"
#include "models/sales/daily_channel_sales.h"
#include "models/sales/monthly_income.h"

#include <QList>
#include <QMap>
#include <QString>

namespace ravelin {

// Every month of the channel sums or the card-terminal takings, newest first, with the
// card fees and Capital repayments of the cash-flow days in it. Only the takings' month
// keys are read: a month with takings and no channel sales has every amount 0.
QList<MonthlyIncome> incomeByMonth(const QMap<QString, DailyChannelSales>& channelMonths,
    const QMap<QString, double>& takingsMonths, const QList<CashFlowDay>& cashFlow);

} // namespace ravelin
