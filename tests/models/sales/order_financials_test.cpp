/*
 * Pins how Shopify orders become sales figures. Five orders in JSON are parsed afresh for each
 * mixed-day test and go through two separate summaries. aggregateOrderFinancials splits their
 * lines, shipping, discounts and costs into revenue streams, while classifySalesChannel and
 * DailyChannelSales book an order's whole total into one channel. The two can differ on the same
 * order: the bar tab's crisps are shop revenue in the first, yet stay in the tab's £30.00 in the
 * second. The other tests build small inputs by hand for rules the mixed day does not reach.
 */
#include "models/sales/daily_channel_sales.h"
#include "models/sales/order_financials.h"
#include "models/sales/sales_channel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// A day of mixed orders as the full order query gives them: an online order with a
// bar-named line and shipping, a till sale with a gift card, a custom line and a
// gift-card payment, a bar tab, a refunded sale of the store's own point of sale, and
// an order with no channel whose shipping address makes it an online sale.
const char* const kMixedOrders = R"([
  {"id": "gid://shopify/Order/1", "name": "#1001", "createdAt": "2026-03-01T09:00:00Z",
   "channelInformation": {"channelDefinition": {"handle": "online_store"}, "app": {"title": "Online Store"}},
   "totalPriceSet": {"shopMoney": {"amount": "74.95"}},
   "shippingAddress": {"name": "Ann", "city": "York"},
   "shippingLines": {"nodes": [{"title": "Royal Mail", "originalPriceSet": {"shopMoney": {"amount": "4.95"}}}]},
   "lineItems": {"nodes": [
     {"title": "Kestrel Gin", "quantity": 2, "variant": {"id": "v-gin", "sku": "GIN", "price": "30.00"},
      "discountAllocations": [{"allocatedAmountSet": {"shopMoney": {"amount": "3.00"}}},
                              {"allocatedAmountSet": {"shopMoney": {"amount": "2.00"}}}]},
     {"title": "Brindle's Bar Tasting Ticket", "quantity": 1, "variant": {"id": "v-ticket", "sku": "TICKET", "price": "15.00"}}]}},
  {"id": "gid://shopify/Order/2", "name": "#1002", "createdAt": "2026-03-01T10:00:00Z",
   "tags": ["pos-sale", "staff:Alice"],
   "channelInformation": {"app": {"title": "Ravelin Till"}},
   "totalPriceSet": {"shopMoney": {"amount": "54.00"}},
   "shippingLines": {"nodes": [{"title": "Local delivery", "originalPriceSet": {"shopMoney": {"amount": "2.50"}}}]},
   "transactions": [
     {"gateway": "gift_card", "kind": "SALE", "status": "SUCCESS", "amountSet": {"shopMoney": {"amount": "10.00"}}},
     {"gateway": "cash", "kind": "SALE", "status": "SUCCESS", "amountSet": {"shopMoney": {"amount": "44.00"}}}],
   "lineItems": {"nodes": [
     {"title": "Kestrel Gin", "quantity": 1, "variant": {"id": "v-gin", "sku": "GIN", "price": "30.00"},
      "discountAllocations": [{"allocatedAmountSet": {"shopMoney": {"amount": "3.00"}}}]},
     {"title": "Gift Card", "quantity": 1, "isGiftCard": true, "variant": {"id": "v-card", "price": "25.00"}},
     {"title": "Engraving", "quantity": 1,
      "discountAllocations": [{"allocatedAmountSet": {"shopMoney": {"amount": "0.50"}}}]}]}},
  {"id": "gid://shopify/Order/3", "name": "#1003", "createdAt": "2026-03-01T21:00:00Z",
   "tags": ["Bar-Tab"],
   "totalPriceSet": {"shopMoney": {"amount": "30.00"}},
   "transactions": [
     {"gateway": "gift_card", "kind": "CAPTURE", "status": "SUCCESS", "amountSet": {"shopMoney": {"amount": "5.00"}}},
     {"gateway": "gift_card", "kind": "SALE", "status": "FAILURE", "amountSet": {"shopMoney": {"amount": "7.00"}}}],
   "lineItems": {"nodes": [
     {"title": "BRINDLES BAR - Negroni", "quantity": 3, "variant": {"id": "v-negroni", "sku": "NEG", "price": "9.00"}},
     {"title": "Salted Crisps", "quantity": 2, "variant": {"id": "v-crisps", "sku": "CRISP", "price": "1.50"}}]}},
  {"id": "gid://shopify/Order/4", "name": "#1004", "createdAt": "2026-03-01T12:00:00Z",
   "channelInformation": {"channelDefinition": {"handle": "point_of_sale"}, "app": {"title": "Point of Sale"}},
   "totalPriceSet": {"shopMoney": {"amount": "28.00"}},
   "totalRefundedSet": {"shopMoney": {"amount": "28.00"}},
   "displayFinancialStatus": "REFUNDED",
   "lineItems": {"nodes": [{"title": "Spiced Rum", "quantity": 1, "variant": {"id": "v-rum", "sku": "RUM", "price": "28.00"}}]}},
  {"id": "gid://shopify/Order/5", "name": "#1005", "createdAt": "2026-03-01T13:00:00Z",
   "totalPriceSet": {"shopMoney": {"amount": "30.00"}},
   "totalRefundedSet": {"shopMoney": {"amount": "5.00"}},
   "shippingAddress": {"name": "Bo"},
   "shippingLines": {"nodes": [{"title": "Free", "originalPriceSet": {"shopMoney": {"amount": "0.00"}}}]},
   "lineItems": {"nodes": [
     {"title": "Kestrel Gin", "quantity": 1, "variant": {"id": "v-gin", "sku": "GIN", "price": "30.00"},
      "discountAllocations": [{"allocatedAmountSet": {"shopMoney": {"amount": "n/a"}}}]}]}}
])";

// Both mixed-day tests start from these five orders, so an edit to the JSON moves the expected
// figures of both. Broken JSON would not fail here: fromJson then gives a null document, whose
// array is empty, and the tests would fail later on missing streams and totals.
QList<ShopifyOrder> mixedOrders()
{
    QList<ShopifyOrder> orders;
    for (const QJsonValue& node : QJsonDocument::fromJson(kMixedOrders).array())
        orders.append(ShopifyOrder::fromJson(node.toObject()));
    return orders;
}

double unitCost(const OrderLineItem& line)
{
    static const QHash<QString, double> costs{{"GIN", 12.0}, {"RUM", 10.5}, {"NEG", 1.2}, {"CRISP", 0.4}};
    return costs.value(line.sku.value_or(QString()), 0.0);
}

// The expected figures are given by position: product revenue, shipping, discounts, cost. The
// comparisons allow 1e-9 because sums of decimal pounds are not exact in a double.
void expectStream(const OrderFinancials& f, RevenueStream stream, const StreamFinancials& expected)
{
    const std::optional<StreamFinancials> actual = f.stream(stream);
    // The enum value is used as the index, so the name table must keep the order of the enum.
    const char* name = kRevenueStreamNames[static_cast<size_t>(stream)];
    // Leaves the helper before an empty optional is read. A failed ASSERT returns only from the
    // function it stands in, so the calling test still goes on to its other streams.
    ASSERT_TRUE(actual) << name;
    EXPECT_NEAR(actual->productRevenueGross, expected.productRevenueGross, 1e-9) << name;
    EXPECT_NEAR(actual->shippingRevenueGross, expected.shippingRevenueGross, 1e-9) << name;
    EXPECT_NEAR(actual->discounts, expected.discounts, 1e-9) << name;
    EXPECT_NEAR(actual->cogs, expected.cogs, 1e-9) << name;
}

TEST(OrderFinancials, AMixedDayIsSplitIntoStreamsGiftCardsAndRefunds)
{
    // Outside online orders the stream is chosen line by line. On #1003 the Negroni books to the
    // bar, though its title is in capitals and lacks the apostrophe, while the crisps on the same
    // tab book to the shop.
    const OrderFinancials f = aggregateOrderFinancials(mixedOrders(), unitCost);
    // Streams in the order they first received something.
    ASSERT_EQ(f.byStream.size(), 3);
    // #1001 opens online, #1002 opens shop and the Negronis of #1003 open bar. The crisps join the
    // shop stream that is already there, so a change in the order of the input can change these
    // positions.
    EXPECT_EQ(f.byStream[0].first, RevenueStream::online);
    EXPECT_EQ(f.byStream[1].first, RevenueStream::shop);
    EXPECT_EQ(f.byStream[2].first, RevenueStream::bar);
    // Online: #1001 gin 60 − 5 and the bar-named ticket 15 (an online order books
    // online), shipping 4.95; #1005 gin 30 (its unreadable discount is 0), free shipping.
    expectStream(f, RevenueStream::online, {100.0, 4.95, 5.0, 36.0});
    // Shop: #1002 gin 30 − 3 and the custom line's discount −0.50, shipping 2.50; the
    // crisps of the tab 3.00; the refunded rum 28.
    expectStream(f, RevenueStream::shop, {57.5, 2.5, 3.5, 12.0 + 0.8 + 10.5});
    // Bar: three Negronis; shipping never books to the bar.
    expectStream(f, RevenueStream::bar, {27.0, 0.0, 0.0, 3.6});
    // The card sold on #1002 is counted here and left out of the shop's product revenue.
    EXPECT_NEAR(f.giftCardSales, 25.0, 1e-9);
    // A gift-card payment counts when it succeeded, as a sale or as a capture. The failed £7.00 on
    // the tab and the £44.00 in cash are left out.
    EXPECT_NEAR(f.giftCardRedemptions, 15.0, 1e-9); // 10 at the till, 5 captured on the tab
    // 28.00 from #1004 and 5.00 from #1005. Refunds are kept beside the streams and not taken off
    // them: the rum is still in the shop's revenue and cost.
    EXPECT_NEAR(f.refunds, 33.0, 1e-9);
    EXPECT_EQ(f.orderCount, 5);
    // 100 + 57.50 + 27, already net of discounts. The 8.50 below is reported for information, and
    // taking it off this figure would count it twice.
    EXPECT_NEAR(f.productRevenueGross(), 184.5, 1e-9);
    EXPECT_NEAR(f.shippingRevenueGross(), 7.45, 1e-9);
    EXPECT_NEAR(f.discounts(), 8.5, 1e-9);
    EXPECT_NEAR(f.cogs(), 62.9, 1e-9);
    // Product revenue plus shipping, 184.50 + 7.45.
    EXPECT_NEAR(f.revenueGross(), 191.95, 1e-9);
}

TEST(OrderFinancials, GiftCardsAndFreeShippingCreateNoStream)
{
    ShopifyOrder order;
    order.lineItems = {{"Gift Card £25", 1, std::nullopt, "25.00", {}, {}, "v-card", true}};
    order.shippingPrice = "0.00";
    // Counts the calls of the cost function, which adds one and then returns 1.0 through the comma
    // operator. It must stay at 0, as a gift-card line is not to be costed.
    int costAsked = 0;
    const OrderFinancials f = aggregateOrderFinancials({order}, [&](const OrderLineItem&) { return ++costAsked, 1.0; });
    EXPECT_TRUE(f.byStream.isEmpty());
    EXPECT_DOUBLE_EQ(f.giftCardSales, 25.0);
    EXPECT_EQ(costAsked, 0);
    // An empty list of orders is valid input and gives the default result.
    EXPECT_EQ(aggregateOrderFinancials({}, unitCost), OrderFinancials{});
}

TEST(SalesChannel, OrdersAreClassifiedByTheFirstRuleThatApplies)
{
    struct Row {
        const char* name;
        std::optional<QString> app;
        std::optional<QString> handle;
        QStringList tags;
        SalesChannel channel;
    };
    // Several rows carry signs that conflict, so they fix the order of the rules: the handle
    // first, then the app title, the bar-tab tag, the pos-sale tag and last the marker in app or
    // handle. In the first row the handle beats both a point-of-sale title and a bar-tab tag; in
    // the fourth the handle "other" decides nothing, so the title does. Moving a rule changes the
    // result of such rows.
    const Row rows[] = {
        {"online handle", "Point of Sale", "Online_Store", {"bar-tab"}, SalesChannel::online},
        {"pos handle", std::nullopt, "point_of_sale", {}, SalesChannel::shopifyPos},
        {"online app", "My ONLINE STORE", std::nullopt, {"pos-sale"}, SalesChannel::online},
        {"pos app", "Point Of Sale", "other", {}, SalesChannel::shopifyPos},
        {"bar tab in any case", "Ravelin", std::nullopt, {"pos-sale", "BAR-TAB"}, SalesChannel::barTab},
        {"till sale", "Ravelin", std::nullopt, {"Pos-Sale"}, SalesChannel::posSale},
        {"marker in the app", "RAVELIN back office", std::nullopt, {}, SalesChannel::appOther},
        {"marker in the handle", std::nullopt, "kst-orders", {}, SalesChannel::appOther},
        {"nothing known", std::nullopt, std::nullopt, {"vip"}, SalesChannel::unknown},
    };
    for (const Row& row : rows)
        EXPECT_EQ(classifySalesChannel(row.app, row.handle, row.tags), row.channel) << row.name;
}

TEST(DailyChannelSales, TheMixedDaySumsEachOrderTotalIntoItsChannel)
{
    DailyChannelSales day;
    // addingTo returns a changed copy and leaves its object alone, so the result has to be
    // assigned back.
    for (const ShopifyOrder& order : mixedOrders())
        day = day.addingTo(classifySalesChannel(order.channelAppTitle, order.channelHandle, order.tags),
            poundsOf(order.totalPrice));
    // One order falls into each of these channels, so no rounding builds up and plain equality
    // will do. #1004 counts its full 28.00 although it was refunded, and #1005 is unknown here
    // because the classifier is not given the shipping address.
    DailyChannelSales expected;
    expected.online = 74.95;
    expected.posSale = 54.0;
    expected.barTab = 30.0;
    expected.shopifyPos = 28.0;
    expected.unknown = 30.0;
    EXPECT_EQ(day, expected);
    EXPECT_NEAR(day.totalRevenue(), 216.95, 1e-9);
    EXPECT_FALSE(day.grossProfit()); // nothing costed
    EXPECT_FALSE(day.grossMarginPercent());

    // The profit was empty above because no unit was costed; setting costedUnits as well as cogs
    // is what makes it available.
    day.cogs = 86.78;
    day.costedUnits = 9;
    // £216.95 of totals is £180.79 net of VAT: the gross profit is £94.01 on it, 52 %.
    EXPECT_DOUBLE_EQ(day.totalRevenueExVat(), 180.79);
    EXPECT_DOUBLE_EQ(*day.grossProfit(), 94.01);
    // The margin is taken on revenue without VAT, not on the till total. Both amounts are written
    // in pence to keep the expected quotient exact to the last step.
    EXPECT_NEAR(*day.grossMarginPercent(), 9401.0 / 18079 * 100, 1e-9);
}

TEST(DailyChannelSales, JsonReadsAnyNumberAndWritesTheFieldsInOrder)
{
    // The text "5" is not a number, so barTab stays at 0, while 2.0 is accepted for a whole count.
    const DailyChannelSales read =
        DailyChannelSales::fromJson(QJsonObject{{"online", 10}, {"costedUnits", 2.0}, {"barTab", "5"}});
    DailyChannelSales expected;
    expected.online = 10.0;
    expected.costedUnits = 2;
    EXPECT_EQ(read, expected);
    // Kept before the lines' revenue without VAT was: the VAT comes off the total, and no
    // key is written back for it.
    EXPECT_EQ(read.totalRevenueExVat(), 8.33);
    EXPECT_FALSE(read.toJson().contains("revenueExVat"));
    // One penny away from the 8.33 worked out from £10.00, so the checks below can tell that a
    // stored figure is used in place of the derived one.
    expected.revenueExVat = 8.34;
    EXPECT_EQ(DailyChannelSales::fromJson(QJsonObject{{"online", 10}, {"costedUnits", 2}, {"revenueExVat", 8.34}}), expected);
    EXPECT_EQ(expected.totalRevenueExVat(), 8.34);

    DailyChannelSales costless;
    costless.online = 10;
    costless.cogs = 4;
    EXPECT_FALSE(costless.grossMarginPercent()); // no costed unit, whatever the figures

    // The fields set here pass through addingTo unchanged, so the sum holds each of them twice,
    // such as 4 + 4 uncosted units, while the 2 for unknown comes from one side only.
    DailyChannelSales a;
    a.posSale = 1.5;
    a.appZeroedUnits = 2;
    a.customSaleRevenue = 3;
    a.customSaleOrders = 1;
    a.cogsEstimated = 0.25;
    a.uncostedUnits = 4;
    // The sum's revenue without VAT is each side's: £1.25 and £2.92.
    const DailyChannelSales sum = a + a.addingTo(SalesChannel::unknown, 2);
    // Compared as text, so the order of the keys and the form of the numbers are fixed too, and
    // zero fields must be written.
    EXPECT_EQ(sum.toJson(),
        QByteArray(R"({"online":0,"shopifyPos":0,"barTab":0,"posSale":3,"appOther":0,"unknown":2,"appZeroedUnits":4,)"
                   R"("customSaleRevenue":6,"customSaleOrders":2,"cogs":0,"cogsEstimated":0.5,"costedUnits":0,"uncostedUnits":8,)"
                   R"("revenueExVat":4.17})"));
    EXPECT_EQ(DailyChannelSales::fromJson(QJsonDocument::fromJson(sum.toJson()).object()), sum);
}

} // namespace
