#include "providers/sales/today_sales_provider.h"

#include "providers/device_providers.h"
#include "providers/orders/shopify_orders_api_provider.h"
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
    co_return summariseTodaysSales(orders, clock());
}

QCoro::Task<TodaySalesSummary> TodaySalesNotifier::load(state::Ref& ref)
{
    api_ = ref.watch(shopifyOrdersApiProvider);
    clock_ = ref.read(clockProvider);
    return fetch(api_, clock_);
}

QCoro::Task<> TodaySalesNotifier::refresh()
{
    supersedeLoad();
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
