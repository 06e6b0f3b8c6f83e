#pragma once

#include "models/sales/monthly_income.h"
#include "state/provider.h"

#include <QList>

namespace ravelin {

// Every month of the channel sales or the card takings, newest first, with the card fees
// and Capital repayments of the past cash flow; rebuilt when any of them changes.
extern const state::Provider<QList<MonthlyIncome>> incomeByMonthProvider;
// True while the daily sales by channel have no value (loading, or failed with none).
extern const state::Provider<bool> incomeByMonthLoadingProvider;

} // namespace ravelin
