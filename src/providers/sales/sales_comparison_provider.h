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

// The daily sales a comparison needs and nothing more: the period's days and last
// year's, read from the online store for the period, alignment and day they were read
// for, and held in memory only. Empty without a store connection.
struct ComparisonHistory {
    SalesPeriod period = SalesPeriod::month;
    YearAlignment alignment = YearAlignment::sameWeekdays;
    QDate today;
    DailyPence days;

    bool operator==(const ComparisonHistory&) const = default;
};

// Read again whenever the period, the alignment or the store connection changes.
class ComparisonHistoryNotifier : public state::AsyncNotifier<ComparisonHistory> {
    Q_OBJECT
protected:
    QCoro::Task<ComparisonHistory> load(state::Ref& ref) override;
};
extern const state::NotifierProvider<ComparisonHistoryNotifier> comparisonHistoryProvider;

// The comparison of the chosen period and alignment; none while the days it needs are
// being read (or failed to read).
extern const state::Provider<std::optional<SalesComparison>> salesComparisonProvider;

} // namespace ravelin
