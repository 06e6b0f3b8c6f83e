#pragma once

#include "state/notifier.h"
#include "state/provider.h"
#include "utils/sales/sales_comparison.h"

#include <optional>

namespace ravelin {

// The period the sales comparison is shown for, shared by every view of it; "This
// month" at each start of the program, never stored.
class SalesComparisonPeriodNotifier : public state::Notifier<SalesPeriod> {
    Q_OBJECT
public:
    SalesPeriod build(state::Ref&) override { return SalesPeriod::month; }
    void set(SalesPeriod period) { setState(period); }
};
extern const state::NotifierProvider<SalesComparisonPeriodNotifier> salesComparisonPeriodProvider;

// How last year is lined up; by weekday at each start, never stored.
class SalesComparisonAlignmentNotifier : public state::Notifier<YearAlignment> {
    Q_OBJECT
public:
    YearAlignment build(state::Ref&) override { return YearAlignment::sameWeekdays; }
    void set(YearAlignment alignment) { setState(alignment); }
};
extern const state::NotifierProvider<SalesComparisonAlignmentNotifier> salesComparisonAlignmentProvider;

// The comparison of the chosen period and alignment over the kept daily history
// (`salesHistoryProvider`), as of the local day it is worked out; none while the history
// has no value (loading, or failed with none held).
extern const state::Provider<std::optional<SalesComparison>> salesComparisonProvider;

} // namespace ravelin
