#include "services/stock/restock_sales.h"

#include "services/orders/shopify_orders_api.h"
#include "utils/stock/restock_suggestions.h"

namespace ravelin::restock {

QCoro::Task<SoldTally> soldSince(std::shared_ptr<ShopifyOrdersApi> orders, QDateTime since)
{
    const QList<ShopifyOrder> read = co_await orders->getOrderLines(kRestockOrderLimit, restockOrdersQuery(since));
    co_return tallySoldQuantities(read);
}

} // namespace ravelin::restock
