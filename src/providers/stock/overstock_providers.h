#pragma once

#include "providers/stock/background_report.h"
#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/stock/missing_cost.h"
#include "utils/stock/overstock.h"

#include <QList>

#include <memory>

namespace ravelin {

// One choice shown on a finance stock screen, held in memory while the program runs and
// back to its first value at the next start.
template <typename T>
class HeldChoice : public state::Notifier<T> {
public:
    explicit HeldChoice(T initial) : initial_(std::move(initial)) {}
    T build(state::Ref&) override { return initial_; }
    void set(T value) { this->setState(std::move(value)); }

private:
    T initial_;
};

inline constexpr int kDefaultOverstockWindow = 180;
inline constexpr std::array<int, 3> kOverstockWindows = {90, 180, 365};

// The sales window of the overstock report in days: 180 at first.
extern const state::NotifierProvider<HeldChoice<int>> overstockWindowProvider;
using OverstockReportNotifier = BackgroundReportNotifier<QList<OverstockItem>>;
using MissingCostReportNotifier = BackgroundReportNotifier<QList<MissingCostItem>>;
using ReportCatalogueNotifier = BackgroundReportNotifier<std::shared_ptr<const ReportCatalogue>>;

// The cached shop catalogue (bar products left out) with its report keys, worked out on
// the thread pool whenever the catalogue changes, so that the overstock report built
// again for a new window or new offers reuses them.
extern const state::NotifierProvider<ReportCatalogueNotifier> overstockCatalogueProvider;

// The overstock lines of the window over the cached shop catalogue (bar products left
// out): loading while the window's units sold or the first catalogue keys load, their
// error when they fail, otherwise built again on the thread pool whenever the window, the units sold, the
// catalogue or the supplier offers change.
extern const state::NotifierProvider<OverstockReportNotifier> overstockReportProvider;

// The missing-cost report's sales window: a year.
inline constexpr int kMissingCostWindow = 365;
extern const state::Provider<int> missingCostWindowProvider;
extern const state::NotifierProvider<HeldChoice<MissingCostReasons>> missingCostReasonFilterProvider;
extern const state::NotifierProvider<HeldChoice<bool>> missingCostOnlyFixableProvider;
extern const state::NotifierProvider<HeldChoice<bool>> missingCostShowBarProvider;
extern const state::NotifierProvider<HeldChoice<MissingCostSort>> missingCostSortProvider;
extern const state::NotifierProvider<HeldChoice<QString>> missingCostSearchProvider;
// The filter the six choices make together.
MissingCostFilter missingCostFilterOf(state::Ref& ref);

// The whole local catalogue (bar products too) with its report keys, as above.
extern const state::NotifierProvider<ReportCatalogueNotifier> missingCostCatalogueProvider;

// Every variant of the whole local catalogue (bar products too) without a positive cost,
// built on the thread pool: loading while the catalogue has no value yet or the year's
// units sold load, their error when they fail.
extern const state::NotifierProvider<MissingCostReportNotifier> missingCostReportProvider;
// The report through the six choices, filtered and sorted on the thread pool, its loading
// and error passed through.
extern const state::NotifierProvider<MissingCostReportNotifier> missingCostFilteredProvider;

} // namespace ravelin
