/*
 * Gives the cash flow its daily sales and forecasts by forwarding to the sales history, so both
 * follow one set of figures and one forecast rule.
 */
#include "providers/sales/sales_daily_source.h"

#include "providers/sales/sales_history_provider.h"
#include "state/provider_container.h"

namespace ravelin {

std::optional<QMap<QDateTime, double>> SalesHistoryForCashFlow::watchDailySales(state::Ref& ref) const
{
    return ref.watch(salesHistoryProvider).value();
}

double SalesHistoryForCashFlow::forecastFor(const QDateTime& date, const QMap<QDateTime, double>& history) const
{
    return SalesHistoryNotifier::forecastFor(date, history);
}

} // namespace ravelin
