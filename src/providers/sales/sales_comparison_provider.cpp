/*
 * Joins the kept daily sales with the chosen period and the chosen way of lining up the years into
 * one comparison. All three are watched, so a change in any of them works the comparison out
 * again.
 */
#include "providers/sales/sales_comparison_provider.h"

#include "providers/device_providers.h"
#include "providers/sales/sales_history_provider.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<SalesComparisonPeriodNotifier> salesComparisonPeriodProvider(
    QStringLiteral("salesComparisonPeriodProvider"));
const state::NotifierProvider<SalesComparisonAlignmentNotifier> salesComparisonAlignmentProvider(
    QStringLiteral("salesComparisonAlignmentProvider"));

const state::Provider<std::optional<SalesComparison>> salesComparisonProvider(
    QStringLiteral("salesComparisonProvider"), [](state::Ref& ref) -> std::optional<SalesComparison> {
        const state::AsyncValue<SalesHistory> held = ref.watch(salesHistoryProvider);
        const SalesPeriod period = ref.watch(salesComparisonPeriodProvider);
        const YearAlignment alignment = ref.watch(salesComparisonAlignmentProvider);
        const SalesHistory* history = held.valueOrNull();
        if (!history)
            return std::nullopt;
        // The clock is read, not watched: midnight passing changes nothing by itself, and a result
        // keeps its day until a watched input changes.
        const QDate today = ref.read(clockProvider)().toLocalTime().date();
        return buildComparison(alignment, dailyPenceOf(*history), period, today);
    });

} // namespace ravelin
