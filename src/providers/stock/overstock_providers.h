#pragma once

#include "providers/stock/background_report.h"
#include "state/async_value.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/stock/missing_cost.h"
#include "utils/stock/overstock.h"
#include "utils/stock/report_variant_figures.h"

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

// Figures by the variant numbering of a catalogue's keys, held with those keys, so that a
// report never reads them by another catalogue's numbering.
template <typename T>
struct NumberedFigures {
    std::shared_ptr<const ReportCatalogue> keys;
    T figures;
};
using VariantSalesNotifier = BackgroundReportNotifier<std::shared_ptr<const NumberedFigures<VariantSales>>>;
using VariantOffersNotifier = BackgroundReportNotifier<std::shared_ptr<const NumberedFigures<VariantOffers>>>;

// The cached shop catalogue (bar products left out) with its report keys, worked out on
// the thread pool whenever the catalogue changes, so that the overstock report built
// again for a new window or new offers reuses them.
extern const state::NotifierProvider<ReportCatalogueNotifier> overstockCatalogueProvider;

// The window's units sold and the supplier offers by the overstock catalogue's numbering,
// made again on the thread pool whenever they or the keys change: loading while the units
// sold or the first keys load, their error when they fail.
extern const state::NotifierProvider<VariantSalesNotifier> overstockVariantSalesProvider;
extern const state::NotifierProvider<VariantOffersNotifier> overstockVariantOffersProvider;

// The overstock lines of the window over the cached shop catalogue (bar products left
// out) from the two above, their loading and error passed through, built again on the
// thread pool whenever either changes.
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

// The year's units sold and the supplier offers by its numbering, as for the overstock
// report.
extern const state::NotifierProvider<VariantSalesNotifier> missingCostVariantSalesProvider;
extern const state::NotifierProvider<VariantOffersNotifier> missingCostVariantOffersProvider;

// Every variant of the whole local catalogue (bar products too) without a positive cost,
// built on the thread pool from the two above: loading while the catalogue has no value
// yet, else their loading and error passed through.
extern const state::NotifierProvider<MissingCostReportNotifier> missingCostReportProvider;
// The report through the six choices, filtered and sorted on the thread pool, its loading
// and error passed through.
extern const state::NotifierProvider<MissingCostReportNotifier> missingCostFilteredProvider;

} // namespace ravelin
