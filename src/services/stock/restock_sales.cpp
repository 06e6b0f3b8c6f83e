#include "services/stock/restock_sales.h"

#include "services/orders/shopify_orders_api.h"
#include "utils/stock/restock_suggestions.h"

namespace ravelin::restock {

QCoro::Task<SoldTally> soldSince(std::shared_ptr<ShopifyOrdersApi> orders, QDateTime since)
{
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    const std::optional<QString> query = restockOrdersQuery(since);
    const QList<ShopifyOrder> read = co_await orders->getOrderLines(kRestockOrderLimit, query);
    co_return tallySoldQuantities(read);
}

} // namespace ravelin::restock
