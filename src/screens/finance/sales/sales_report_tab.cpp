/*
 * Puts the filter bar above an area with a single content widget and rebuilds that widget whenever
 * the report or the breakdown changes. showReport reads the current values from the providers,
 * picks the error, loading, empty or full view, and swaps it in for the one before.
 */
#include "screens/finance/sales/sales_report_tab.h"

#include "providers/sales/sales_report_providers.h"
#include "screens/finance/sales/sales_report_body.h"
#include "screens/finance/sales/sales_report_filter_bar.h"
#include "state/provider_container.h"
#include "widgets/progress_ring.h"
#include "widgets/provider_follow.h"

#include <QFrame>
#include <QVBoxLayout>

namespace ravelin::sales {

SalesReportTab::SalesReportTab(state::ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container)
{
    setObjectName(QStringLiteral("salesReportTab"));
    auto* layout = new QVBoxLayout(this);
    filterBar_ = new SalesFilterBar(container, this);
    layout->addWidget(filterBar_);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    layout->addWidget(divider);
    area_ = new QVBoxLayout;
    layout->addLayout(area_, 1);
    ui::follow(this, container_, salesReportProvider, [this](const auto&) { showReport(); });
    // The line before already shows the report once; Now::No keeps it from being built twice at
    // the start.
    ui::follow(this, container_, salesReportDimensionProvider, [this](const auto&) { showReport(); }, ui::Now::No);
}

SalesReportBody* SalesReportTab::body() const { return qobject_cast<SalesReportBody*>(content_); }

void SalesReportTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshStalePeriodOrders(container_);
}

void SalesReportTab::showReport()
{
    const state::AsyncValue<SalesReport> report = container_.read(salesReportProvider);
    const DateRange range = container_.read(salesReportRangeProvider);
    QWidget* next = nullptr;
    Qt::Alignment place;
    if (report.hasError()) {
        next = salesReportErrorState(report.error(), [this, range] { container_.invalidate(periodOrdersProvider(range)); }, this);
    } else if (!report.isData()) {
        next = new ui::ProgressRing(32, palette().color(QPalette::Highlight), this);
        next->setObjectName(QStringLiteral("salesReportLoading"));
        // The ring is centred at its own size; the other views leave place empty and fill the
        // area.
        place = Qt::AlignCenter;
    } else if (const SalesReport& shown = *report.valueOrNull(); shown.totals.units == 0 && shown.totals.revenuePence == 0) {
        // Both totals must be zero: no units but -500 pence of revenue still shows the full
        // report.
        next = salesReportEmptyState(range, this);
    } else {
        next = new SalesReportBody(container_, shown, container_.read(salesReportDimensionProvider),
            container_.read(salesReportFilterProvider).grouping, range, this);
    }
    if (content_) {
        // The old content may hold the sender of the signal being handled, such as Retry, so it is
        // hidden now and deleted later.
        area_->removeWidget(content_);
        content_->hide();
        content_->deleteLater();
    }
    content_ = next;
    area_->addWidget(content_, 1, place);
}

} // namespace ravelin::sales
