/*
 * Loads the store's orders and keeps them for the screens: a lean shared list, the whole orders
 * read so far, and a count made by the store. The providers watch the API provider, so a change of
 * client loads both list and count again. Every later fetch of the list passes through `reload`,
 * which lets the newest fetch win by comparing load generations. The API pointer is copied to a
 * local before each await, and the notifier is watched through a QPointer, because either may be
 * gone or replaced when the coroutine resumes.
 */
#include "providers/orders/orders_providers.h"

#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/orders/shopify_orders_api_provider.h"
#include "services/orders/shopify_orders_api.h"
#include "state/provider_container.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<OrdersNotifier> ordersProvider(QStringLiteral("ordersProvider"));
const state::NotifierProvider<OrdersFilterNotifier> ordersFilterProvider(QStringLiteral("ordersFilterProvider"));

QCoro::Task<QList<ShopifyOrder>> fetchRecentAndHeldOrders(std::shared_ptr<ShopifyOrdersApi> api)
{
    // Both start before either is awaited; each is awaited whatever the other did.
    QCoro::Task<QList<ShopifyOrder>> recentTask = api->getListOrders(OrdersNotifier::kListLimit);
    QCoro::Task<QList<ShopifyOrder>> heldTask =
        api->getListOrders(OrdersNotifier::kListLimit, OrdersNotifier::kOnHoldSearch);
    // The first failure is held back until both tasks have been awaited; if both fail, the one for
    // the recent orders is thrown.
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
    // An order in both lists is taken once, from the recent one: recent 5, 4, 3 and held 4, 1 give
    // 5, 4, 3, 1.
    for (const QList<ShopifyOrder>* list : {&recent, &held}) {
        for (const ShopifyOrder& order : *list) {
            if (!seen.contains(order.id)) {
                seen.insert(order.id);
                orders.append(order);
            }
        }
    }
    // Held orders were appended at the end, so the joined list needs sorting; being stable, it
    // leaves orders created at the same moment in the order they were joined.
    std::stable_sort(orders.begin(), orders.end(),
        [](const ShopifyOrder& a, const ShopifyOrder& b) { return a.createdAt > b.createdAt; });
    co_return orders;
}

// The container and client are stored for the later calls, which are given no `ref`. Orders kept
// whole are dropped first, as they may come from the previous client.
QCoro::Task<QList<ShopifyOrder>> OrdersNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    api_ = ref.watch(shopifyOrdersApiProvider);
    whole_.clear();
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    if (!api)
        co_return QList<ShopifyOrder>();
    co_return co_await fetchRecentAndHeldOrders(api);
}

// Runs one fetch and shows its result unless a newer load has started meanwhile. The generation is
// read after `supersedeLoad`, so it stands for this fetch alone.
QCoro::Task<> OrdersNotifier::reload(Fetch fetch)
{
    supersedeLoad();
    const int generation = loadGeneration();
    setLoading();
    const QPointer<OrdersNotifier> self(this);
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    // Stays empty only on failure, which keeps an empty list of orders apart from a failed fetch.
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
    // The notifier is tested first, since its generation can't be read once it is destroyed. A
    // fetch overtaken by another drops its result and its error alike.
    if (!self || self->loadGeneration() != generation)
        co_return;
    if (orders) {
        // Cleared only with a new list: after a failed fetch the whole orders already read can
        // still be used.
        self->whole_.clear();
        self->setData(std::move(*orders));
    } else {
        self->setError(failure);
    }
}

// Throws when an order that is not kept is asked for without a client. With the notifier gone
// during the read, the caller still gets the order, but it is not kept.
QCoro::Task<ShopifyOrder> OrdersNotifier::wholeOrder(QString orderId)
{
    if (const auto kept = whole_.constFind(orderId); kept != whole_.cend())
        co_return *kept;
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    if (!api)
        throw Error(QStringLiteral("The online store is not connected"));
    const QPointer<OrdersNotifier> self(this);
    ShopifyOrder order = co_await api->getOrder(orderId);
    if (self)
        self->whole_.insert(order.id, order);
    co_return order;
}

QCoro::Task<QList<ShopifyOrder>> OrdersNotifier::wholeOrders(QList<ShopifyOrder> orders)
{
    const QPointer<OrdersNotifier> self(this);
    for (ShopifyOrder& order : orders) {
        if (!order.listOnly)
            continue;
        // Checked on each round, as the notifier may have been destroyed while the previous order
        // was read.
        if (!self)
            throw Error(QStringLiteral("The orders list has closed"));
        QCoro::Task<ShopifyOrder> read = self->wholeOrder(order.id);
        order = co_await std::move(read);
    }
    co_return orders;
}

QCoro::Task<> OrdersNotifier::refreshOrder(QString orderId)
{
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    if (!api)
        co_return;
    const QPointer<OrdersNotifier> self(this);
    ShopifyOrder order = co_await api->getOrder(orderId);
    if (!self)
        co_return;
    // Kept even when the list doesn't hold the order, so that opening it next shows the state just
    // read and not the older copy.
    self->whole_.insert(order.id, order);
    const QList<ShopifyOrder>* listed = self->state().valueOrNull();
    if (!listed)
        co_return;
    // The place is looked up after the read, because the list may have been replaced while it ran.
    const auto at = std::find_if(
        listed->begin(), listed->end(), [&](const ShopifyOrder& o) { return o.id == order.id; });
    if (at == listed->end())
        co_return;
    // An index is carried into the edit, as an iterator into the const list is no use on the list
    // being edited.
    const qsizetype index = at - listed->begin();
    self->editData([&](QList<ShopifyOrder>& orders) { orders[index] = std::move(order); });
}

// Each fetch is a variable before it is awaited: g++ 12 destroys a capturing lambda
// written inside a co_await expression twice.
QCoro::Task<> OrdersNotifier::refresh()
{
    // The badge's count follows the list it belongs with.
    if (container_)
        platform::startDetached(container_->notifier(ordersToFulfilProvider).refresh(), QStringLiteral("orders to fulfil"));
    Fetch fetch = [](std::shared_ptr<ShopifyOrdersApi> api) { return fetchRecentAndHeldOrders(std::move(api)); };
    co_await reload(std::move(fetch));
}

QCoro::Task<> OrdersNotifier::filterStatus(QString query)
{
    Fetch fetch = [query](std::shared_ptr<ShopifyOrdersApi> api) { return api->getListOrders(kListLimit, query); };
    co_await reload(std::move(fetch));
}

QCoro::Task<> OrdersNotifier::search(QString text)
{
    // An empty text becomes no query at all, so the API is asked for the list without a search.
    const std::optional<QString> query = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    Fetch fetch = [query](std::shared_ptr<ShopifyOrdersApi> api) { return api->getListOrders(kListLimit, query); };
    co_await reload(std::move(fetch));
}

const state::NotifierProvider<OrdersToFulfilNotifier> ordersToFulfilProvider(QStringLiteral("ordersToFulfilProvider"));

QCoro::Task<int> OrdersToFulfilNotifier::load(state::Ref& ref)
{
    api_ = ref.watch(shopifyOrdersApiProvider);
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    if (!api)
        co_return 0;
    co_return co_await api->countOrders(kSearch);
}

// Follows the same course as the list's `reload`: a count overtaken by a newer load is dropped,
// and without a client the count is 0 and no error.
QCoro::Task<> OrdersToFulfilNotifier::refresh()
{
    supersedeLoad();
    const int generation = loadGeneration();
    setLoading();
    const QPointer<OrdersToFulfilNotifier> self(this);
    const std::shared_ptr<ShopifyOrdersApi> api = api_;
    std::optional<int> count;
    QString failure;
    try {
        // Not within a conditional expression: g++ 12 miscompiles a co_await there.
        if (api)
            count = co_await api->countOrders(kSearch);
        else
            count = 0;
    } catch (...) {
        failure = errorMessage(std::current_exception());
    }
    if (!self || self->loadGeneration() != generation)
        co_return;
    if (count)
        self->setData(*count);
    else
        self->setError(failure);
}

const state::Provider<int> unfulfilledOrdersCountProvider(QStringLiteral("unfulfilledOrdersCountProvider"), [](state::Ref& ref) {
    return ref.watch(ordersToFulfilProvider).valueOr(0);
});

} // namespace ravelin
