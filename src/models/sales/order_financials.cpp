/*
 * Sorts the money of a set of orders into revenue streams in one pass, and answers totals by
 * summing over those streams. An order line is either gift card money, which stays outside the
 * streams, or product money booked to one stream. Shipping, refunds and gift card payments are
 * taken once per order. No total is stored, so each one follows the stream list as it stands.
 */
#include "models/sales/order_financials.h"

#include "models/bar_identity.h"

namespace ravelin {

namespace {

// Finds the stream's entry or appends an empty one, which is what puts the list in order of first
// use. The reference points into the list and a later append may move the entries, so finish with
// it before the next call.
StreamFinancials& streamOf(OrderFinancials& financials, RevenueStream stream)
{
    for (auto& [s, money] : financials.byStream) {
        if (s == stream)
            return money;
    }
    financials.byStream.append({stream, StreamFinancials{}});
    return financials.byStream.last().second;
}

template <typename F>
double total(const OrderFinancials& financials, F part)
{
    double sum = 0;
    for (const auto& entry : financials.byStream)
        sum += part(entry.second);
    return sum;
}

} // namespace

std::optional<StreamFinancials> OrderFinancials::stream(RevenueStream wanted) const
{
    for (const auto& [s, money] : byStream) {
        if (s == wanted)
            return money;
    }
    return std::nullopt;
}

double OrderFinancials::productRevenueGross() const
{
    return total(*this, [](const StreamFinancials& s) { return s.productRevenueGross; });
}
double OrderFinancials::shippingRevenueGross() const
{
    return total(*this, [](const StreamFinancials& s) { return s.shippingRevenueGross; });
}
double OrderFinancials::discounts() const
{
    return total(*this, [](const StreamFinancials& s) { return s.discounts; });
}
double OrderFinancials::cogs() const
{
    return total(*this, [](const StreamFinancials& s) { return s.cogs; });
}

OrderFinancials aggregateOrderFinancials(const QList<ShopifyOrder>& orders, const UnitCostFunction& unitCost)
{
    OrderFinancials financials;
    for (const ShopifyOrder& order : orders) {
        const bool online = order.isOnlineSale();
        for (const OrderLineItem& line : order.lineItems) {
            // A line worth 40 with a discount of 5 books 35 as revenue; the 5 is also summed under
            // discounts for information and must not be taken off revenue again.
            const double net = line.grossLineValue() - line.discountAllocated;
            if (line.isGiftCard) {
                financials.giftCardSales += net;
                continue;
            }
            const RevenueStream stream = online ? RevenueStream::online
                : BarIdentity::builtIn().isBarProduct({}, line.title) ? RevenueStream::bar
                                                                      : RevenueStream::shop;
            StreamFinancials& money = streamOf(financials, stream);
            money.productRevenueGross += net;
            money.discounts += line.discountAllocated;
            money.cogs += unitCost(line) * static_cast<double>(line.quantity);
        }
        const double shipping = poundsOf(order.shippingPrice);
        // Shipping of 0 is skipped, since asking for the stream would add an empty entry.
        if (shipping > 0)
            streamOf(financials, online ? RevenueStream::online : RevenueStream::shop).shippingRevenueGross += shipping;
        financials.refunds += order.totalRefunded;
        financials.giftCardRedemptions += order.giftCardPaid;
    }
    financials.orderCount = static_cast<int>(orders.size());
    return financials;
}

} // namespace ravelin
