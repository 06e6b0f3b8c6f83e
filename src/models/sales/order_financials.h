#pragma once

#include "models/revenue_stream.h"
#include "models/online_store/shopify_order.h"

#include <QList>
#include <QPair>

#include <functional>

namespace ravelin {

// The money of one revenue stream, VAT-inclusive pounds.
struct StreamFinancials {
    double productRevenueGross = 0; // line values less line discounts
    double shippingRevenueGross = 0;
    double discounts = 0;
    double cogs = 0;

    bool operator==(const StreamFinancials&) const = default;
};

// The money of a set of orders: per stream (only the streams that received
// something, in the order they first did), gift cards sold and taken in payment,
// refunds and the number of orders.
struct OrderFinancials {
    QList<QPair<RevenueStream, StreamFinancials>> byStream;
    double giftCardSales = 0;
    double giftCardRedemptions = 0;
    double refunds = 0;
    int orderCount = 0;

    bool operator==(const OrderFinancials&) const = default;

    // The stream's money; none when it received nothing.
    std::optional<StreamFinancials> stream(RevenueStream stream) const;

    // Totals over every stream.
    double productRevenueGross() const;
    double shippingRevenueGross() const;
    double discounts() const;
    double cogs() const;
    double revenueGross() const { return productRevenueGross() + shippingRevenueGross(); }
};

// An order line's unit cost in pounds, as the caller knows it.
using UnitCostFunction = std::function<double(const OrderLineItem&)>;

// Online sales book to the online stream; other orders book each line to the bar
// when its title names the bar (the built-in bar identity), else to the shop, and
// their shipping to the shop. Gift cards sold are kept apart from every stream.
OrderFinancials aggregateOrderFinancials(const QList<ShopifyOrder>& orders, const UnitCostFunction& unitCost);

} // namespace ravelin
