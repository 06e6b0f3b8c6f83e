#pragma once

#include "screens/finance/sales/history_section.h"
#include "utils/sales/sales_comparison.h"

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin::sales {

// "Vs last year": the period chips, the two alignment chips with a line on the chosen
// one, and the full-size comparison chart, or a spinner while the daily history has no
// value. The period and alignment are the shared ones of the dashboard's tile. Starts
// open.
class YearOnYearSection : public HistorySection {
    Q_OBJECT
public:
    explicit YearOnYearSection(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Drawn again from the choices and the comparison given.
    void present(SalesPeriod period, YearAlignment alignment, const std::optional<SalesComparison>& comparison);

protected:
    void redraw() override;

private:
    state::ProviderContainer& container_;
};

// The line on what an alignment compares.
QString yearAlignmentExplanation(YearAlignment alignment);

} // namespace ravelin::sales
