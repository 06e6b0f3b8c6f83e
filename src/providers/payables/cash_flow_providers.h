#pragma once

#include "models/payables/cash_flow_day.h"
#include "state/provider.h"

#include <QList>

namespace ravelin {

// The past days of the cash flow, from yesterday back to the earliest day of the daily
// sales history, newest first (see historicalCashFlow); empty while the history is
// empty, has no value or no area gives it. Rebuilt when the history, the online store's
// payouts or the capital advance change.
extern const state::Provider<QList<CashFlowDay>> historicalCashFlowProvider;

} // namespace ravelin
