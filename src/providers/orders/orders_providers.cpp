#include "providers/orders/orders_providers.h"

#include "providers/orders/shopify_orders_api_provider.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<OrdersNotifier> ordersProvider(QStringLiteral("ordersProvider"));

QCoro::Task<QList<ShopifyOrder>> fetchRecentAndHeldOrders(std::shared_ptr<ShopifyOrdersApi> api)
{
    // Both start before either is awaited; each is awaited whatever the other did.
    QCoro::Task<QList<ShopifyOrder>> recentTask = api->getOrders(OrdersNotifier::kListLimit);
    QCoro::Task<QList<ShopifyOrder>> heldTask =
        api->getOrders(OrdersNotifier::kListLimit, OrdersNotifier::kOnHoldSearch);
    std::exception_ptr failure;
    QList<ShopifyOrder> recent;
    QList<ShopifyOrder> held;
    try {
        recent = co_await std::move(recentTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        held = co_await std::move(heldTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    QList<ShopifyOrder> orders;
    QSet<QString> seen;
    for (const QList<ShopifyOrder>* list : {&recent, &held}) {
        for (const ShopifyOrder& order : *list) {
            if (!seen.contains(order.id)) {
                seen.insert(order.id);
                orders.append(order);
            }
        }
    }
    std::stable_sort(orders.begin(), orders.end(),
        [](const ShopifyOrder& a, const ShopifyOrder& b) { return a.createdAt > b.createdAt; });
    co_return orders;
}

QCoro::Task<QList<ShopifyOrder>> OrdersNotifier::load(state::Ref& ref)
{
    api_ = ref.watch(shopifyOrdersApiProvider);
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    if (!api)
        co_return QList<ShopifyOrder>();
    co_return co_await fetchRecentAndHeldOrders(api);
}

QCoro::Task<> OrdersNotifier::reload(Fetch fetch)
{
    supersedeLoad();
    const int generation = loadGeneration();
    setLoading();
    const QPointer<OrdersNotifier> self(this);
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    std::optional<QList<ShopifyOrder>> orders;
    QString failure;
    try {
        if (api)
            orders = co_await fetch(api);
        else
            orders = QList<ShopifyOrder>();
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self || self->loadGeneration() != generation)
        co_return;
    if (orders)
        self->setData(std::move(*orders));
    else
        self->setError(failure);
}

// Each fetch is a variable before it is awaited: g++ 12 destroys a capturing lambda
// written inside a co_await expression twice.
QCoro::Task<> OrdersNotifier::refresh()
{
    Fetch fetch = [](std::shared_ptr<ShopifyOrdersApi> api) { return fetchRecentAndHeldOrders(std::move(api)); };
    co_await reload(std::move(fetch));
}

QCoro::Task<> OrdersNotifier::filterStatus(QString query)
{
    Fetch fetch = [query](std::shared_ptr<ShopifyOrdersApi> api) { return api->getOrders(kListLimit, query); };
    co_await reload(std::move(fetch));
}

QCoro::Task<> OrdersNotifier::search(QString text)
{
    const std::optional<QString> query = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    Fetch fetch = [query](std::shared_ptr<ShopifyOrdersApi> api) { return api->getOrders(kListLimit, query); };
    co_await reload(std::move(fetch));
}

namespace {

bool isToFulfil(const ShopifyOrder& order)
{
    static const QSet<QString> toFulfil{
        QString(), QStringLiteral("UNFULFILLED"), QStringLiteral("OPEN"), QStringLiteral("PENDING_FULFILLMENT")};
    static const QSet<QString> settled{
        QStringLiteral("REFUNDED"), QStringLiteral("PARTIALLY_REFUNDED"), QStringLiteral("VOIDED")};
    return toFulfil.contains(order.displayFulfillmentStatus.toUpper())
        && !settled.contains(order.displayFinancialStatus.toUpper());
}

} // namespace

const state::Provider<int> unfulfilledOrdersCountProvider(QStringLiteral("unfulfilledOrdersCountProvider"), [](state::Ref& ref) {
    const QList<ShopifyOrder> orders = ref.watch(ordersProvider).valueOr({});
    return static_cast<int>(std::count_if(orders.begin(), orders.end(), isToFulfil));
});

} // namespace ravelin
