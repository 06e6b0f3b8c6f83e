/*
 * Keeps today's sales figures current by fetching the day's orders and summarising them. load()
 * remembers the orders client and the clock, then subscribes to sale news; each piece of news
 * starts follow(), which replaces the figures quietly, while refresh() shows loading first. Both
 * compare the load generation before and after the wait, so a late answer cannot overwrite a newer
 * one.
 */
#include "providers/sales/today_sales_provider.h"

#include "providers/device_providers.h"
#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "providers/sales/sale_news.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"

#include <QPointer>

namespace ravelin {

const state::NotifierProvider<TodaySalesNotifier> todaySalesProvider(QStringLiteral("todaySalesProvider"));

QCoro::Task<TodaySalesSummary> TodaySalesNotifier::fetch(std::shared_ptr<ShopifyOrdersApi> api, std::function<QDateTime()> clock)
{
    if (!api)
        co_return summariseTodaysSales({}, clock());
    const QList<ShopifyOrder> orders = co_await api->getTodaysSalesOrders(clock().toLocalTime().date());
    // The clock is read again after the wait, so the summary gets the time the orders arrived, not
    // the time they were asked for.
    co_return summariseTodaysSales(orders, clock());
}

QCoro::Task<TodaySalesSummary> TodaySalesNotifier::load(state::Ref& ref)
{
    api_ = ref.watch(shopifyOrdersApiProvider);
    clock_ = ref.read(clockProvider);
    // load() runs again for a new store connection; without dropping the old subscription, one
    // sale would start two reads.
    disconnect(news_);
    news_ = connect(ref.read(saleNewsProvider).get(), &SaleNews::arrived, this,
        [this] { platform::startDetached(follow(), QStringLiteral("today-sales")); });
    return fetch(api_, clock_);
}

QCoro::Task<> TodaySalesNotifier::follow()
{
    // Figures are already on their way while loading, so no second read is started.
    if (state().isLoading())
        co_return;
    const int generation = loadGeneration();
    const QPointer<TodaySalesNotifier> self(this);
    std::optional<TodaySalesSummary> figures;
    try {
        figures = co_await fetch(api_, clock_);
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("today-sales"));
    }
    // The notifier may be gone after the wait, so self is tested before any member is touched.
    // Figures asked for in generation 4 are dropped if it is 5 by now.
    if (self && figures && self->loadGeneration() == generation)
        self->setData(std::move(*figures));
}

QCoro::Task<> TodaySalesNotifier::refresh()
{
    supersedeLoad();
    // Taken after supersedeLoad(), so that it stands for this refresh and not for the load it
    // replaces.
    const int generation = loadGeneration();
    setState(state::AsyncValue<TodaySalesSummary>::loading());
    const QPointer<TodaySalesNotifier> self(this);
    std::optional<TodaySalesSummary> figures;
    QString failure;
    try {
        figures = co_await fetch(api_, clock_);
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self || self->loadGeneration() != generation)
        co_return;
    if (figures)
        self->setData(std::move(*figures));
    else
        self->setError(failure);
}

} // namespace ravelin
