#pragma once

#include "models/online_store/shopify_order.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <functional>
#include <memory>

namespace ravelin {

class ShopifyOrdersApi;

// The shared list of the online store's orders: the 250 newest with every order on
// hold, newest first; empty while the store is not connected. Loaded again whenever
// the client changes. A reload keeps the previous list while it loads; the newest
// fetch started is the one shown.
class OrdersNotifier : public state::AsyncNotifier<QList<ShopifyOrder>> {
    Q_OBJECT
public:
    static constexpr int kListLimit = 250;
    static inline const QString kOnHoldSearch = QStringLiteral("fulfillment_status:on_hold");

    // The newest and held orders again.
    QCoro::Task<> refresh();
    // The 250 newest orders matching a store search text ("fulfillment_status:shipped").
    QCoro::Task<> filterStatus(QString query);
    // The 250 newest orders matching the text; the newest of all for an empty text.
    QCoro::Task<> search(QString text);

protected:
    QCoro::Task<QList<ShopifyOrder>> load(state::Ref& ref) override;

private:
    using Fetch = std::function<QCoro::Task<QList<ShopifyOrder>>(std::shared_ptr<ShopifyOrdersApi>)>;
    QCoro::Task<> reload(Fetch fetch);

    std::shared_ptr<ShopifyOrdersApi> api_;
};
extern const state::NotifierProvider<OrdersNotifier> ordersProvider;

// The 250 newest orders and the orders on hold, asked at once, joined once per order
// and sorted newest first.
QCoro::Task<QList<ShopifyOrder>> fetchRecentAndHeldOrders(std::shared_ptr<ShopifyOrdersApi> api);

// The number of orders in the list still to fulfil: unfulfilled, open or pending (or
// with no fulfilment status) and not refunded or voided. The previous list counts
// while it reloads.
extern const state::Provider<int> unfulfilledOrdersCountProvider;

} // namespace ravelin
