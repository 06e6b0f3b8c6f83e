#include "services/stock/restock_sales.h"

#include "platform/background.h"
#include "services/orders/shopify_orders_api.h"
#include "utils/stock/restock_suggestions.h"

namespace ravelin::restock {

QCoro::Task<SoldTally> soldSince(std::shared_ptr<ShopifyOrdersApi> orders, QDateTime since)
{
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    const std::optional<QString> query = restockOrdersQuery(since);
    // The lines are given small keys as they are read, so the count looks nothing up.
    auto keys = std::make_shared<OrderLineKeys>();
    const QList<ShopifyOrder> read = co_await orders->getOrderLines(kRestockOrderLimit, query, keys);
    // Thousands of order lines take longer to count than a frame.
    auto count = [read, keys = std::shared_ptr<const OrderLineKeys>(std::move(keys))] {
        return tallySoldQuantities(read, keys);
    };
    co_return co_await platform::runInBackground(std::move(count));
}

} // namespace ravelin::restock
