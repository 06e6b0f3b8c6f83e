/*
 * Shows sales against last year's, with chips to choose the period and the alignment. The
 * constructor follows three providers; a change to one asks for a redraw, redraw() reads their
 * values, and present() clears the body and builds it anew from them. The choices live in the
 * providers and are not kept here, so the chips show whatever value was last set there.
 */
#include "screens/finance/sales/year_on_year_section.h"

#include "providers/sales/sales_comparison_provider.h"
#include "screens/dashboard/sales_comparison_chart.h"
#include "screens/finance/sales/history_panels.h"
#include "state/provider_container.h"
#include "widgets/flow_layout.h"
#include "widgets/provider_follow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace ravelin::sales {

QString yearAlignmentExplanation(YearAlignment alignment)
{
    if (alignment == YearAlignment::sameWeekdays)
        return QStringLiteral("Shifts last year by whole weeks so a Monday is compared with a Monday. Best for judging "
                              "trade, because takings depend on which weekdays fall in the period.");
    return QStringLiteral("Compares the same calendar dates, e.g. 1\u201315 August against 1\u201315 August last year. "
                          "Best for month-end and VAT figures.");
}

YearOnYearSection::YearOnYearSection(state::ProviderContainer& container, QWidget* parent)
    : HistorySection(QStringLiteral("insights"), QStringLiteral("Vs last year"), true, parent), container_(container)
{
    setObjectName(QStringLiteral("yearOnYearSection"));
    const auto soon = [this](const auto&) { redrawSoon(); };
    ui::follow(this, container_, salesComparisonProvider, soon, ui::Now::No);
    ui::follow(this, container_, salesComparisonPeriodProvider, soon, ui::Now::No);
    ui::follow(this, container_, salesComparisonAlignmentProvider, soon, ui::Now::No);
    // The base constructor can't reach this class's override, so the first draw is asked for here.
    redraw();
}

void YearOnYearSection::redraw()
{
    present(container_.read(salesComparisonPeriodProvider), container_.read(salesComparisonAlignmentProvider),
        container_.read(salesComparisonProvider));
}

// The values shown come in as arguments, but the chips still work on the container, so a choice
// made here leads to redraw(), which replaces what the caller presented.
void YearOnYearSection::present(SalesPeriod period, YearAlignment alignment, const std::optional<SalesComparison>& comparison)
{
    setNote(salesPeriodLabel(period) + QStringLiteral(" \u00b7 ") + yearAlignmentLabel(alignment).toLower());
    clearBody();
    state::ProviderContainer* shared = &container_;
    // The lambda holds the container's address, so the container must outlive the selector. It
    // sets the provider only; the follow from the constructor brings the redraw.
    body()->addWidget(new SalesPeriodSelector(
        period, [shared](SalesPeriod chosen) { shared->notifier(salesComparisonPeriodProvider).set(chosen); }, false, this));
    auto* alignments = new QWidget(this);
    alignments->setObjectName(QStringLiteral("alignmentChips"));
    auto* flow = new ui::FlowLayout(alignments, 6);
    const std::array<YearAlignment, 2> choices{YearAlignment::sameDates, YearAlignment::sameWeekdays};
    addChoiceChips(flow, container_, salesComparisonAlignmentProvider, choices, &yearAlignmentLabel, alignment);
    body()->addSpacing(6);
    body()->addWidget(alignments);
    QLabel* explanation = historyMuted(yearAlignmentExplanation(alignment), this);
    explanation->setObjectName(QStringLiteral("alignmentExplanation"));
    body()->addSpacing(4);
    body()->addWidget(explanation);
    body()->addSpacing(10);
    // Having no comparison yet is an expected state: the chips above are already built and can be
    // used while the history is read.
    if (comparison)
        body()->addWidget(new SalesComparisonChart(*comparison, false, this));
    else
        body()->addWidget(historyLoading(QStringLiteral("Reading sales history\u2026"), this));
}

} // namespace ravelin::sales
