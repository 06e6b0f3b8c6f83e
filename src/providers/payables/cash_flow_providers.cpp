/*
 * Builds the past cash flow from the sales area's daily history, the online store's payouts and
 * the capital advance, and gives an empty list when there is no history.
 */
#include "providers/payables/cash_flow_providers.h"

#include "providers/area_registry.h"
#include "providers/area_services.h"
#include "providers/device_providers.h"
#include "providers/online_store/payouts_providers.h"
#include "providers/payables/capital_providers.h"
#include "providers/payables/daily_sales_source.h"
#include "state/provider_container.h"
#include "utils/payables/historical_cash_flow.h"

namespace ravelin {

const state::Provider<QList<CashFlowDay>> historicalCashFlowProvider(
    QStringLiteral("historicalCashFlowProvider"), [](state::Ref& ref) {
        // Null when no area offers the service. Payouts and capital are watched only once there is
        // a history, so until then their changes cause no rebuild.
        const auto source = ref.watch(areaRegistryProvider)->services().find<DailySalesSource>();
        if (!source)
            return QList<CashFlowDay>();
        const std::optional<QMap<QDateTime, double>> history = source->watchDailySales(ref);
        if (!history || history->isEmpty())
            return QList<CashFlowDay>();
        const state::AsyncValue<QList<ShopifyPayout>> payouts = ref.watch(shopifyPayoutsProvider);
        // A refresh keeps the payouts held until the new list lands.
        const QList<ShopifyPayout> held = payouts.valueOr({});
        const std::optional<CapitalLoan> capital = ref.watch(capitalProvider);
        // The day is fixed for each build: midnight passing does not by itself build the list
        // again.
        const QDate today = ref.watch(clockProvider)().toLocalTime().date();
        return historicalCashFlow(*history, held, ShopifyPayoutsNotifier::buildPayoutsMap(held), capital, today);
    });

} // namespace ravelin
