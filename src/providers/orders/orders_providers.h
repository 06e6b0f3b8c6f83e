#pragma once

#include "models/online_store/shopify_order.h"
#include "state/notifier.h"
#include "utils/orders/orders_view.h"
#include "state/provider.h"

#include <QHash>

#include <functional>
#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class ShopifyOrdersApi;

// The shared list of the online store's orders as the orders screen lists them
// (getListOrders: what the tiles' headers show and the filters use, each order
// listOnly): the 250 newest with every order on hold, newest first; empty while the
// store is not connected. Loaded again whenever the client changes. A reload keeps
// the previous list while it loads; the newest fetch started is the one shown. The
// whole order (addresses, postage, note, payments, lines with their variants) is read
// when a tile is opened, kept by id until the list is loaded again, and an order
// action reads again only the order it changed.
class OrdersNotifier : public state::AsyncNotifier<QList<ShopifyOrder>> {
    Q_OBJECT
public:
    static constexpr int kListLimit = 250;
    static inline const QString kOnHoldSearch = QStringLiteral("fulfillment_status:on_hold");

    // The newest and held orders again, and the count of those to fulfil.
    QCoro::Task<> refresh();
    // The 250 newest orders matching a store search text ("fulfillment_status:shipped").
    QCoro::Task<> filterStatus(QString query);
    // The 250 newest orders matching the text; the newest of all for an empty text.
    QCoro::Task<> search(QString text);
    // The order whole: the one kept since the list was loaded, else read from the store.
    QCoro::Task<ShopifyOrder> wholeOrder(QString orderId);
    // The orders whole, in order: those read lean are read whole one by one (or taken
    // from what is kept), the others stay as they are. Fails as the first failed read.
    QCoro::Task<QList<ShopifyOrder>> wholeOrders(QList<ShopifyOrder> orders);
    // Reads the order again, whole, and puts it in the list in its place (after an
    // action on it). Fails as the read does; a list without it is left as it is.
    QCoro::Task<> refreshOrder(QString orderId);

protected:
    QCoro::Task<QList<ShopifyOrder>> load(state::Ref& ref) override;

private:
    using Fetch = std::function<QCoro::Task<QList<ShopifyOrder>>(std::shared_ptr<ShopifyOrdersApi>)>;
    QCoro::Task<> reload(Fetch fetch);

    state::ProviderContainer* container_ = nullptr;
    std::shared_ptr<ShopifyOrdersApi> api_;
    QHash<QString, ShopifyOrder> whole_;
};
extern const state::NotifierProvider<OrdersNotifier> ordersProvider;

// The orders screen's filter settings, kept for the whole run of the program, so they
// survive closing and opening the screen; the default again only through `clear`.
class OrdersFilterNotifier : public state::Notifier<OrdersFilter> {
    Q_OBJECT
public:
    OrdersFilter build(state::Ref&) override { return {}; }
    void set(OrdersFilter filter) { setState(std::move(filter)); }
    void clear() { setState({}); }
};
extern const state::NotifierProvider<OrdersFilterNotifier> ordersFilterProvider;

// The 250 newest orders and the orders on hold, asked at once, joined once per order
// and sorted newest first.
QCoro::Task<QList<ShopifyOrder>> fetchRecentAndHeldOrders(std::shared_ptr<ShopifyOrdersApi> api);

// The number of the store's orders still to fulfil: nothing of them fulfilled, not on
// hold, and not refunded, partly refunded or voided. The store counts them (one small
// request), so the badge never loads a list of orders. Loaded again whenever the client
// changes, and by `refresh`; a reload keeps the previous count.
class OrdersToFulfilNotifier : public state::AsyncNotifier<int> {
    Q_OBJECT
public:
    static inline const QString kSearch = QStringLiteral(
        "fulfillment_status:unshipped -fulfillment_status:on_hold -financial_status:refunded "
        "-financial_status:partially_refunded -financial_status:voided");

    QCoro::Task<> refresh();

protected:
    QCoro::Task<int> load(state::Ref& ref) override;

private:
    std::shared_ptr<ShopifyOrdersApi> api_;
};
extern const state::NotifierProvider<OrdersToFulfilNotifier> ordersToFulfilProvider;

// The count of orders to fulfil, 0 until the first count arrives, the previous count
// while it reloads or after a failed reload.
extern const state::Provider<int> unfulfilledOrdersCountProvider;

} // namespace ravelin
