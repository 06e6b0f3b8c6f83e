#include "providers/sales/sales_comparison_provider.h"

#include "providers/device_providers.h"
#include "providers/sales/shopify_sales_api_provider.h"
#include "services/sales/shopify_sales_api.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

namespace {

// The ranges joined where they overlap or touch, oldest first, so no day is read twice.
QList<DayRange> joinedReads(QList<DayRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const DayRange& a, const DayRange& b) { return a.start < b.start; });
    QList<DayRange> joined;
    for (const DayRange& range : ranges) {
        if (!joined.isEmpty() && range.start <= joined.last().end.addDays(1))
            joined.last().end = std::max(joined.last().end, range.end);
        else
            joined.append(range);
    }
    return joined;
}

QCoro::Task<ComparisonHistory> readComparisonHistory(
    std::shared_ptr<ShopifySalesApi> api, SalesPeriod period, YearAlignment alignment, QDate today)
{
    ComparisonHistory history{period, alignment, today, {}};
    if (!api)
        co_return history;
    for (const DayRange& read : joinedReads(comparisonReads(period, alignment, today))) {
        const QMap<QDateTime, double> days = co_await api->fetchDailySalesByDate(read.start, read.end);
        // A read's edges can hold part of a day before or after it: only its own days count.
        history.days.insert(dailyPenceOf(days, read.start, read.end));
    }
    co_return history;
}

} // namespace

const state::NotifierProvider<SalesComparisonPeriodNotifier> salesComparisonPeriodProvider(
    QStringLiteral("salesComparisonPeriodProvider"));
const state::NotifierProvider<SalesComparisonAlignmentNotifier> salesComparisonAlignmentProvider(
    QStringLiteral("salesComparisonAlignmentProvider"));
const state::NotifierProvider<ComparisonHistoryNotifier> comparisonHistoryProvider(
    QStringLiteral("comparisonHistoryProvider"));

QCoro::Task<ComparisonHistory> ComparisonHistoryNotifier::load(state::Ref& ref)
{
    const SalesPeriod period = ref.watch(salesComparisonPeriodProvider);
    const YearAlignment alignment = ref.watch(salesComparisonAlignmentProvider);
    std::shared_ptr<ShopifySalesApi> api = ref.watch(shopifySalesApiProvider);
    const QDate today = ref.read(clockProvider)().toLocalTime().date();
    return readComparisonHistory(std::move(api), period, alignment, today);
}

const state::Provider<std::optional<SalesComparison>> salesComparisonProvider(
    QStringLiteral("salesComparisonProvider"), [](state::Ref& ref) -> std::optional<SalesComparison> {
        const state::AsyncValue<ComparisonHistory> held = ref.watch(comparisonHistoryProvider);
        const SalesPeriod period = ref.watch(salesComparisonPeriodProvider);
        const YearAlignment alignment = ref.watch(salesComparisonAlignmentProvider);
        const ComparisonHistory* history = held.valueOrNull();
        // A reload keeps the days of the period before: they are not this period's.
        if (!history || history->period != period || history->alignment != alignment)
            return std::nullopt;
        return buildComparison(alignment, history->days, period, history->today);
    });

} // namespace ravelin
