#include "services/stock/restock_sales.h"

#include "platform/background.h"
#include "services/orders/shopify_orders_api.h"
#include "utils/stock/restock_suggestions.h"

namespace ravelin::restock {

QCoro::Task<SoldTally> soldSince(std::shared_ptr<ShopifyOrdersApi> orders, QDateTime since)
{
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    const std::optional<QString> query = restockOrdersQuery(since);
    const QList<ShopifyOrder> read = co_await orders->getOrderLines(kRestockOrderLimit, query);
    // Thousands of order lines take longer to count than a frame.
    auto count = [read] { return tallySoldQuantities(read); };
    co_return co_await platform::runInBackground(std::move(count));
}

} // namespace ravelin::restock
