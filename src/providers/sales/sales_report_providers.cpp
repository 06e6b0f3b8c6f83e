/*
 * Turns the online store's orders of a date range into the sales report and its filter options.
 * The effective range picks the orders to read, today's newer read is laid over them, and the
 * merged orders go with the filter, the catalogue's line meta and the accounting settings into a
 * build on the thread pool. The providers watch one another, so a change upstream carries on down
 * to the report. Results that come back after a wait are checked against the current connection or
 * generation before they are shown.
 */
#include "providers/sales/sales_report_providers.h"

#include "models/bar_identity.h"
#include "providers/accounting/accounting_period_provider.h"
#include "providers/accounting_config_provider.h"
#include "providers/device_providers.h"
#include "providers/online_store/products_provider.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/payables/bank_providers.h"
#include "services/orders/shopify_orders_api.h"
#include "platform/background.h"
#include "platform/detached_task.h"
#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/sales/sale_news.h"
#include "state/provider_container.h"

namespace ravelin {

namespace {

// The store search of the orders created on the range's days, by local date.
QString createdInRange(const DateRange& range)
{
    // The end is the day after the last, exclusive, so the whole last day counts: 1 to 31 March
    // asks for >= 1 March and < 1 April.
    return QStringLiteral("created_at:>=") + range.first.toString(Qt::ISODate) + QStringLiteral(" created_at:<")
        + range.last.addDays(1).toString(Qt::ISODate);
}

// The arguments are taken by value because the coroutine's frame must own them while the request
// is under way.
QCoro::Task<PeriodOrders> readPeriodOrders(std::shared_ptr<ShopifyOrdersApi> api, QString query, QDateTime now)
{
    if (!api)
        co_return PeriodOrders{{}, now};
    // The time given back was taken before the request went, so fetchedAt marks the start of the
    // read, not its end.
    QList<ShopifyOrder> orders = co_await api->getSalesReportOrders(std::move(query));
    co_return PeriodOrders{std::move(orders), now};
}

// The line meta of the whole cached catalogue, rebuilt when it or the accounting
// settings change.
const state::Provider<std::shared_ptr<const SalesLineMetaLookup>> salesLineMetaLookupProvider(
    QStringLiteral("salesLineMetaLookupProvider"), [](state::Ref& ref) {
        const AccountingConfig settings = ref.watch(accountingConfigProvider).config;
        const Catalogue catalogue = ref.watch(allProductsUnfilteredProvider).valueOr({});
        // The pointer is never null, so readers dereference it unchecked, and a report build on
        // another thread shares the const lookup without copying it.
        return std::make_shared<const SalesLineMetaLookup>(
            salesLineMetaLookup(catalogue, settings.barIdentity, settings.barPricing));
    });

} // namespace

QString providerArgKey(const DateRange& range) { return range.key(); }

const state::Family<state::FutureProvider<PeriodOrders>, DateRange> periodOrdersProvider(
    QStringLiteral("periodOrdersProvider"), [](state::Ref& ref, const DateRange& range) -> QCoro::Task<PeriodOrders> {
        // The connection is watched, so a new one reads the range again; the clock is only read.
        return readPeriodOrders(ref.watch(shopifyOrdersApiProvider), createdInRange(range), ref.read(clockProvider)());
    });

const state::NotifierProvider<TodayReportOrdersNotifier> todayReportOrdersProvider(
    QStringLiteral("todayReportOrdersProvider"));

std::optional<PeriodOrders> TodayReportOrdersNotifier::build(state::Ref& ref)
{
    api_ = ref.watch(shopifyOrdersApiProvider);
    clock_ = ref.read(clockProvider);
    // A new connection runs build again; without this, the earlier link would stay and one piece
    // of news would start two reads.
    disconnect(news_);
    news_ = connect(ref.read(saleNewsProvider).get(), &SaleNews::arrived, this,
        [this] { platform::startDetached(readAgain(), QStringLiteral("sales-report-today")); });
    // Drops what was read through the previous connection.
    return std::nullopt;
}

QCoro::Task<> TodayReportOrdersNotifier::readAgain()
{
    // The notifier can be gone by the time the store answers, so what follows the wait goes
    // through this guarded pointer.
    const QPointer<TodayReportOrdersNotifier> self(this);
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    if (!api)
        co_return;
    const QDateTime now = clock_();
    try {
        const QString window = createdInRange({now.date(), now.date()});
        QCoro::Task<PeriodOrders> reading = readPeriodOrders(api, window, now);
        PeriodOrders today = co_await std::move(reading);
        // An answer from a connection replaced during the wait is dropped, or one store's orders
        // would show under another.
        if (self && self->api_ == api)
            self->setState(std::move(today));
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("sales-report-today"));
    }
}

const state::Provider<state::AsyncValue<PeriodOrders>> salesReportOrdersProvider(
    QStringLiteral("salesReportOrdersProvider"), [](state::Ref& ref) {
        const DateRange range = ref.watch(salesReportRangeProvider);
        const state::AsyncValue<PeriodOrders> held = ref.watch(periodOrdersProvider(range));
        const std::optional<PeriodOrders> today = ref.watch(todayReportOrdersProvider);
        const PeriodOrders* kept = held.isData() ? held.valueOrNull() : nullptr;
        // The later read wins, and a tie goes to today's: a range read at 10:00 takes today's of
        // 10:05, but once read again at 10:10 it stands alone.
        if (!kept || !today || today->fetchedAt < kept->fetchedAt)
            return held;
        // The day comes from the read itself, not the clock, so after midnight yesterday's read
        // still counts as yesterday's.
        const QDate day = today->fetchedAt.date();
        if (day < range.first || day > range.last)
            return held;
        QSet<QString> fresh;
        fresh.reserve(today->orders.size());
        for (const ShopifyOrder& order : today->orders)
            fresh.insert(order.id);
        // Today's orders come first, then the range's others: orders 1, 2, 3 with today's 3, 4
        // give 3, 4, 1, 2. The range's older read time is kept.
        PeriodOrders merged{today->orders, kept->fetchedAt};
        merged.orders.reserve(today->orders.size() + kept->orders.size());
        for (const ShopifyOrder& order : kept->orders) {
            if (!fresh.contains(order.id))
                merged.orders.append(order);
        }
        return state::AsyncValue<PeriodOrders>::data(std::move(merged));
    });

const state::NotifierProvider<SalesReportCustomRangeNotifier> salesReportCustomRangeProvider(
    QStringLiteral("salesReportCustomRangeProvider"));

const state::Provider<DateRange> salesReportRangeProvider(QStringLiteral("salesReportRangeProvider"), [](state::Ref& ref) {
    if (const std::optional<DateRange> custom = ref.watch(salesReportCustomRangeProvider))
        return *custom;
    const int startMonth = ref.watch(bankAccountConfigProvider).fiscalYearStartMonth;
    // The clock is not watched, so midnight alone does not move the range;
    // refreshStalePeriodOrders invalidates it.
    return AccountingPeriodX::rangeWithFiscalStart(
        ref.watch(accountingPeriodProvider), startMonth, ref.read(clockProvider)().date());
});

const state::NotifierProvider<SalesReportFilterNotifier> salesReportFilterProvider(QStringLiteral("salesReportFilterProvider"));

// The range is settled first, because the age check must look at the orders of the range that will
// be shown.
void refreshStalePeriodOrders(state::ProviderContainer& container)
{
    const QDateTime now = container.read(clockProvider)();
    // A custom range is left as picked, even when it ends before today.
    if (!container.read(salesReportCustomRangeProvider) && container.read(salesReportRangeProvider).last != now.date())
        container.invalidate(salesReportRangeProvider);
    const DateRange range = container.read(salesReportRangeProvider);
    if (range.first > now.date() || range.last < now.date())
        return;
    const state::AsyncValue<PeriodOrders> held = container.read(periodOrdersProvider(range));
    const std::chrono::milliseconds kept{kCurrentRangeKeptFor};
    // Only orders that were read have an age; a failed or running read is left alone. With 15
    // minutes kept, 899,999 ms stays and 900,000 ms is read again.
    if (held.isData() && held.valueOrNull()->fetchedAt.msecsTo(now) >= kept.count())
        container.invalidate(periodOrdersProvider(range));
}

const state::NotifierProvider<SalesReportNotifier> salesReportProvider(QStringLiteral("salesReportProvider"));

state::AsyncValue<SalesReport> SalesReportNotifier::build(state::Ref& ref)
{
    // Counting up before anything else makes a build still running stale, even when this one ends
    // in an error or waits for orders.
    ++generation_;
    pending_ = nullptr;
    const state::AsyncValue<PeriodOrders> orders = ref.watch(salesReportOrdersProvider);
    SalesReportFilter filter = ref.watch(salesReportFilterProvider);
    std::shared_ptr<const SalesLineMetaLookup> lookup = ref.watch(salesLineMetaLookupProvider);
    AccountingConfig settings = ref.watch(accountingConfigProvider).config;
    if (orders.hasError())
        return state::AsyncValue<SalesReport>::error(orders.error());
    if (orders.isData()) {
        // The work owns copies of all it needs, since it runs off the window's thread while the
        // providers may change.
        pending_ = [orders = orders.valueOrNull()->orders, filter = std::move(filter), lookup = std::move(lookup),
                       settings = std::move(settings)] {
            return buildSalesReport(orders, settings.barIdentity, filter, *lookup, settings.barPricing);
        };
    }
    return state::AsyncValue<SalesReport>::loading();
}

void SalesReportNotifier::didBuild(state::Ref&)
{
    if (pending_)
        platform::startDetached(buildInBackground(QPointer<SalesReportNotifier>(this), generation_, std::move(pending_)),
            QStringLiteral("sales report build"));
    // A moved-from std::function has no defined content, so it is emptied explicitly.
    pending_ = nullptr;
}

// Static, with the notifier passed as a guarded pointer, because the notifier may be destroyed
// while the pool works.
QCoro::Task<> SalesReportNotifier::buildInBackground(
    QPointer<SalesReportNotifier> self, int generation, std::function<SalesReport()> work)
{
    std::optional<SalesReport> report;
    QString problem;
    try {
        report = co_await platform::runInBackground(std::move(work));
    } catch (...) {
        problem = errorMessage(std::current_exception());
    }
    // If two filter changes come during build 4, generation_ is 6 when it ends, and its report or
    // error is dropped.
    if (!self || self->generation_ != generation)
        co_return;
    self->setState(report ? state::AsyncValue<SalesReport>::data(std::move(*report))
                          : state::AsyncValue<SalesReport>::error(problem));
}

const state::Provider<state::AsyncValue<SalesFilterOptions>> salesFilterOptionsProvider(
    QStringLiteral("salesFilterOptionsProvider"), [](state::Ref& ref) -> state::AsyncValue<SalesFilterOptions> {
        const state::AsyncValue<PeriodOrders> orders = ref.watch(salesReportOrdersProvider);
        // The filter is not watched here, so narrowing the report does not shrink the choices
        // offered.
        const std::shared_ptr<const SalesLineMetaLookup> lookup = ref.watch(salesLineMetaLookupProvider);
        if (orders.hasError())
            return state::AsyncValue<SalesFilterOptions>::error(orders.error());
        if (!orders.isData())
            return state::AsyncValue<SalesFilterOptions>::loading();
        return state::AsyncValue<SalesFilterOptions>::data(salesFilterOptions(orders.valueOrNull()->orders, *lookup));
    });

} // namespace ravelin
