#pragma once

#include "models/accounting/accounting_period.h"
#include "models/online_store/shopify_order.h"
#include "models/sales/sales_group.h"
#include "models/sales/sales_report_filter.h"
#include "state/notifier.h"
#include "state/provider.h"
#include "utils/sales/sales_report.h"

#include <QDateTime>
#include <QList>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin {

namespace state {
class ProviderContainer;
}

class ShopifyOrdersApi;

QString providerArgKey(const DateRange& range);

// The online store's orders created in a range, as the sales report reads them, and
// when they were read.
struct PeriodOrders {
    QList<ShopifyOrder> orders;
    QDateTime fetchedAt;

    bool operator==(const PeriodOrders&) const = default;
};

// The orders of each range, read once and kept until the program ends (or the entry is
// invalidated: Retry, or refreshStalePeriodOrders); empty without a store connection.
extern const state::Family<state::FutureProvider<PeriodOrders>, DateRange> periodOrdersProvider;

// A range that holds today is read again when it is shown this long after it was read;
// past ranges stay as read.
inline constexpr std::chrono::minutes kCurrentRangeKeptFor{15};

// Brings the effective range to today's date and reads its orders again when they are
// from a read kCurrentRangeKeptFor or longer ago and the range holds today. Called
// whenever the report is shown.
void refreshStalePeriodOrders(state::ProviderContainer& container);

// Today's orders read again on news of a sale (saleNewsProvider), as the report reads
// them; none until the first news, and again none for a new store connection. A read
// that fails keeps what was read before, and is logged.
class TodayReportOrdersNotifier : public state::Notifier<std::optional<PeriodOrders>> {
    Q_OBJECT
public:
    std::optional<PeriodOrders> build(state::Ref& ref) override;
    // Reads today's orders; completes once they are held.
    QCoro::Task<> readAgain();

private:
    std::shared_ptr<ShopifyOrdersApi> api_;
    std::function<QDateTime()> clock_;
    QMetaObject::Connection news_;
};
extern const state::NotifierProvider<TodayReportOrdersNotifier> todayReportOrdersProvider;

// The orders the report is built from: those of the effective range, with today's as
// read again at or after them laid over them, when the range holds today (each order
// once, the today read's).
extern const state::Provider<state::AsyncValue<PeriodOrders>> salesReportOrdersProvider;

// The range the user picked on the report; none (the accounting period's) at each start.
class SalesReportCustomRangeNotifier : public state::Notifier<std::optional<DateRange>> {
    Q_OBJECT
public:
    std::optional<DateRange> build(state::Ref&) override { return std::nullopt; }
    void set(std::optional<DateRange> range) { setState(std::move(range)); }
};
extern const state::NotifierProvider<SalesReportCustomRangeNotifier> salesReportCustomRangeProvider;

// The report's range: the custom one when set, else the accounting period's, with the
// fiscal year's start month of the bank account settings, up to today.
extern const state::Provider<DateRange> salesReportRangeProvider;

// The report's filter; the default filter at each start.
class SalesReportFilterNotifier : public state::Notifier<SalesReportFilter> {
    Q_OBJECT
public:
    SalesReportFilter build(state::Ref&) override { return {}; }
    void set(SalesReportFilter filter) { setState(std::move(filter)); }
};
extern const state::NotifierProvider<SalesReportFilterNotifier> salesReportFilterProvider;

// The report of the effective range and the filter: loading while its orders are read
// and while it is built from them (on the thread pool, so a filter change never holds
// the window), the orders' error when they fail. A build overtaken by a newer change is
// dropped.
class SalesReportNotifier : public state::Notifier<state::AsyncValue<SalesReport>> {
    Q_OBJECT
public:
    state::AsyncValue<SalesReport> build(state::Ref& ref) override;

protected:
    void didBuild(state::Ref& ref) override;

private:
    static QCoro::Task<> buildInBackground(QPointer<SalesReportNotifier> self, int generation,
        std::function<SalesReport()> work);

    std::function<SalesReport()> pending_;
    int generation_ = 0;
};
extern const state::NotifierProvider<SalesReportNotifier> salesReportProvider;

// The filter options of the effective range, whatever the filter.
extern const state::Provider<state::AsyncValue<SalesFilterOptions>> salesFilterOptionsProvider;

} // namespace ravelin
