/*
 * Joins the channel sales, the Stripe takings and the past cash flow into one income list by
 * month.
 */
#include "providers/sales/income_by_month_provider.h"

#include "providers/payables/cash_flow_providers.h"
#include "providers/pos/stripe_providers.h"
#include "providers/sales/sales_by_channel_provider.h"
#include "state/provider_container.h"
#include "utils/sales/income_by_month.h"

namespace ravelin {

const state::Provider<QList<MonthlyIncome>> incomeByMonthProvider(
    QStringLiteral("incomeByMonthProvider"), [](state::Ref& ref) {
        return incomeByMonth(ref.watch(salesByChannelByMonthProvider), ref.watch(stripeTakingsByMonthProvider),
            ref.watch(historicalCashFlowProvider));
    });

// Follows the channel sales alone; the takings and the cash flow are not waited for. It is also
// true after a failure that left no value.
const state::Provider<bool> incomeByMonthLoadingProvider(
    QStringLiteral("incomeByMonthLoadingProvider"),
    [](state::Ref& ref) { return !ref.watch(salesByChannelProvider).hasValue(); });

} // namespace ravelin
