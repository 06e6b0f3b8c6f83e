/*
 * Tests the orders client against a fake Shopify store: the paged reads (full orders, the shorter
 * list form, order lines, sales) and the actions that tag, hold, release, move and mark orders
 * ready. The fixture adds orders at chosen minutes around a fixed morning, which makes their
 * sequence and times predictable, and pagesAsked reads back the variables of logged requests. Page
 * sizes are checked because they keep a query within the store's cost limit. Splits, holds and
 * pickups are made by editing the store's fulfilment orders directly, and unreadable answers by
 * injecting them.
 */
#include "services/online_store/shopify_fixture.h"
#include "services/orders/shopify_orders_api.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using Fault = FakeShopifyStore::Fault;

namespace {

// Members are initialised in the order declared: the locations, then each product followed by the
// variant id read from it. An order added without a location goes to the shop.
struct OrdersFixture : ravelin::test::ShopifyFixture {
    ShopifyOrdersApi api{client};
    QString shop = store.addLocation("Shop");
    QString bar = store.addLocation("Bar");
    QString gin = store.addProduct("Kestrel Gin", {"30.00"});
    QString ginVariant = store.product(gin).variantIds[0];
    QString rum = store.addProduct("Spiced Rum", {"28.00"});
    QString rumVariant = store.product(rum).variantIds[0];

    // An order created the given minutes after 09:00 UTC on 1 March 2026.
    QString addOrder(int minutes, QList<FakeShopifyStore::OrderLine> lines = {}, const QString& location = {},
        QStringList tags = {})
    {
        FakeShopifyStore::Order order;
        // Minutes may be negative: 70 gives 10:10 and -10 gives 08:50, which a search from 09:00
        // leaves out. The store takes the time as UTC text.
        order.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)
                              .addSecs(60 * minutes)
                              .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        order.lines = std::move(lines);
        order.tags = std::move(tags);
        return store.addOrder(order, location.isEmpty() ? shop : location);
    }
    // Gives the first one when an order has been split, and empty text when it has none.
    QString onlyFulfillmentOrder(const QString& orderId) { return store.order(orderId).fulfillmentOrderIds.value(0); }
    QJsonArray pagesAsked(const QString& operation) const
    {
        QJsonArray pages;
        // The log of operation names and the log of bodies run in step, so index i of one belongs
        // to index i of the other. Both reach back to the last clearLog.
        for (qsizetype i = 0; i < store.operations().size(); ++i) {
            if (store.operations()[i] == operation)
                pages.append(store.graphqlBodies()[i].value("variables"));
        }
        return pages;
    }
    static QStringList names(const QList<ShopifyOrder>& orders)
    {
        QStringList out;
        for (const ShopifyOrder& o : orders)
            out.append(o.name);
        return out;
    }
};

TEST_F(OrdersFixture, OrderPagesFollowTheCursorNewestFirstUntilTheLimitIsReached)
{
    // The newest order is the last one added, #1007, so a limit of 5 must give #1007 down to
    // #1003.
    for (int i = 0; i < 7; ++i)
        addOrder(i);
    // A full order page holds 2 orders within the store's cost limit; the last page asks
    // only for the orders the limit still wants.
    const QList<ShopifyOrder> five = await(api.getOrders(5, QString("tag:none OR anything")));
    EXPECT_TRUE(five.isEmpty()); // the fake's search takes every term
    store.clearLog();
    const QList<ShopifyOrder> orders = await(api.getOrders(5));
    EXPECT_EQ(names(orders), (QStringList{"#1007", "#1006", "#1005", "#1004", "#1003"}));
    const QJsonArray pages = pagesAsked("GetOrders");
    ASSERT_EQ(pages.size(), 3);
    EXPECT_EQ(pages[0].toObject(), (QJsonObject{{"first", 2}, {"after", QJsonValue::Null}, {"query", QJsonValue::Null}}));
    EXPECT_EQ(pages[1].toObject().value("first"), 2);
    EXPECT_TRUE(pages[1].toObject().value("after").isString());
    EXPECT_NE(pages[2].toObject().value("after"), pages[1].toObject().value("after"));
    EXPECT_EQ(pages[2].toObject().value("first"), 1);
    EXPECT_TRUE(lastDocument("GetOrders").contains("sortKey: CREATED_AT, reverse: true"));

    // No limit below one page: pages of 1, and the first page ends it.
    for (const int limit : {0, -3}) {
        store.clearLog();
        EXPECT_EQ(names(await(api.getOrders(limit))), QStringList{"#1007"}) << limit;
        EXPECT_EQ(pagesAsked("GetOrders").size(), 1);
        EXPECT_EQ(lastVariables("GetOrders").value("first"), 1);
    }
    // The store's last page ends it before the limit.
    store.clearLog();
    // Seven orders take pages of 2, 2, 2 and 1. The paging ends on the store's word that no page
    // follows, so the large limit costs no extra request.
    EXPECT_EQ(await(api.getOrders(1'000'000)).size(), 7);
    EXPECT_EQ(pagesAsked("GetOrders").size(), 4);
    EXPECT_EQ(store.throttledReplies(), 0);
}

TEST_F(OrdersFixture, AFullOrderComesBackAsTheStoreHoldsIt)
{
    FakeShopifyStore::Order order;
    order.createdAt = "2026-03-01T10:00:00Z";
    order.email = "ann@example.com";
    order.totalPrice = "55.00";
    order.totalRefunded = "5.00";
    order.tags = {"pos-sale", "staff:Ann"};
    order.gateways = {"gift_card", "cash"};
    // The lines cover both cases: a product line with a variant and a discount of 3.00, and a gift
    // card with no variant at all.
    order.lines = {{{}, "Kestrel Gin", ginVariant, 1, "30.00", {}, false, {"3.00"}}, {{}, "Gift Card", {}, 1, "25.00", {}, true, {}}};
    order.channelInformation = QJsonObject{{"app", QJsonObject{{"title", "Ravelin"}}}};
    order.shippingAddress = QJsonObject{{"name", "Ann Lee"}, {"address1", "1 High St"}, {"city", "York"}};
    // This transaction is what giftCardPaid is read from: 20.00 of the 55.00, by a successful gift
    // card sale.
    order.transactions = {QJsonObject{{"gateway", "gift_card"}, {"kind", "SALE"}, {"status", "SUCCESS"},
        {"amountSet", QJsonObject{{"shopMoney", QJsonObject{{"amount", "20.00"}}}}}}};
    order.shippingLines = {QJsonObject{{"title", "Courier"}, {"originalPriceSet", QJsonObject{{"shopMoney", QJsonObject{{"amount", "4.00"}}}}}}};
    const QString id = store.addOrder(order, bar);

    const QList<ShopifyOrder> orders = await(api.getOrders(10));
    ASSERT_EQ(orders.size(), 1);
    const ShopifyOrder& read = orders[0];
    EXPECT_EQ(read.id, id);
    EXPECT_EQ(read.email, "ann@example.com");
    EXPECT_EQ(read.displayFinancialStatus, "PAID");
    EXPECT_EQ(read.displayFulfillmentStatus, "UNFULFILLED");
    EXPECT_EQ(read.totalPrice, "55.00");
    EXPECT_DOUBLE_EQ(read.totalRefunded, 5.0);
    EXPECT_DOUBLE_EQ(read.giftCardPaid, 20.0);
    // Taken from the tag "staff:Ann", with the prefix cut off; the other tag is passed over.
    EXPECT_EQ(read.salesperson(), "Ann");
    ASSERT_EQ(read.lineItems.size(), 2);
    EXPECT_EQ(read.lineItems[0].price, "30.00");
    EXPECT_EQ(read.lineItems[0].variantId, ginVariant);
    EXPECT_DOUBLE_EQ(read.lineItems[0].discountAllocated, 3.0);
    EXPECT_TRUE(read.lineItems[1].isGiftCard);
    EXPECT_FALSE(read.lineItems[1].variantId);
    EXPECT_EQ(read.shippingAddressLine, "1 High St, York");
    EXPECT_EQ(read.shippingMethod, "Courier");
    EXPECT_EQ(read.shippingPrice, "4.00");
    EXPECT_EQ(read.channelAppTitle, "Ravelin");
    EXPECT_EQ(read.fulfillmentLocationNames, QStringList{"Bar"});
    EXPECT_EQ(read.openFulfillmentOrderIds, QStringList{onlyFulfillmentOrder(id)});
    // The full query does not ask for the fulfilment orders' lines.
    EXPECT_EQ(read.locationVariants, (QList<LocationVariants>{{bar, {}}}));
}

// What the orders list shows and filters on, of an order.
QStringList listFacts(const ShopifyOrder& o)
{
    // Flattens the order to a list of text, so that one comparison covers it and a mismatch prints
    // the values. An absent value becomes "-", which keeps it apart from an empty one. Line facts
    // follow in the order of the lines, so a missing or swapped line shows too.
    QStringList facts{o.id, o.name, o.email.value_or("-"), o.createdAt.toString(Qt::ISODate), o.displayFinancialStatus,
        o.displayFulfillmentStatus, o.totalPrice, o.currencyCode, o.shippingName.value_or("-"),
        QString::number(o.hasShippingAddress), o.fulfillmentLocationName.value_or("-"), o.fulfillmentLocationNames.join('+'),
        o.deliveryMethodType.value_or("-"), QString::number(o.pickupInProgress), QString::number(o.closed),
        o.openFulfillmentOrderIds.join('+'), o.holdReason.value_or("-"), o.onHoldFulfillmentOrderIds.join('+'),
        o.tags.join('+')};
    for (const OrderLineItem& line : o.lineItems) {
        facts << line.title << QString::number(line.quantity) << line.variantTitle.value_or("-")
              << line.productType.value_or("-");
    }
    return facts;
}

TEST_F(OrdersFixture, TheListReadsWhatItShowsAsTheWholeOrderHasIt)
{
    const QString tasting = store.addProduct("Rum tasting", {"25.00"});
    store.product(tasting).productType = "Tasting Event";
    const QString tastingVariant = store.product(tasting).variantIds[0];
    QList<FakeShopifyStore::OrderLine> many;
    // Seven lines are more than the five a list page carries for an order. The tasting product is
    // the seventh, so its product type can be right only if the follow-up request reads that field
    // as well.
    for (int i = 0; i < 7; ++i)
        many.append({{}, QString("Line %1").arg(i), i == 6 ? tastingVariant : ginVariant, i + 1, "30.00", "14/06/2026"});
    const QString longer = addOrder(1, many, {}, {"shelf-picked"});
    store.order(longer).shippingAddress = QJsonObject{{"name", "Ann Lee"}, {"address1", "1 High St"}};
    store.order(longer).closed = true;
    const QString split = addOrder(2, {{{}, "Kestrel Gin", ginVariant, 2, "30.00"}, {{}, "Spiced Rum", rumVariant, 1, "28.00"}});
    // Makes a split order: the first part, at the shop, goes on hold and a second part, still
    // open, is added at the bar. Location names, open ids, held ids and the hold reason then come
    // from different fulfilment orders.
    FakeShopifyStore::FulfillmentOrder& first = store.fulfillmentOrder(onlyFulfillmentOrder(split));
    first.status = "ON_HOLD";
    first.holds.append({"gid://shopify/FulfillmentHold/1", "OTHER", "Tasting — 14/06/2026"});
    FakeShopifyStore::FulfillmentOrder second{first.id + "-2", split, bar, "OPEN", {first.lines.last()}};
    store.data().fulfillmentOrders.insert(second.id, second);
    store.order(split).fulfillmentOrderIds.append(second.id);
    const QString pickup = addOrder(3, {{{}, "Spiced Rum", rumVariant, 1, "28.00"}}, bar, {"ready-to-collect"});
    store.fulfillmentOrder(onlyFulfillmentOrder(pickup)).methodType = "PICK_UP";
    store.fulfillmentOrder(onlyFulfillmentOrder(pickup)).status = "IN_PROGRESS";
    addOrder(4);

    // Read before the log is cleared, as the measure for the list. Both come newest first, so
    // index i is the same order in each, and whole[2] further down is the split order.
    const QList<ShopifyOrder> whole = await(api.getOrders(10));
    store.clearLog();
    const QList<ShopifyOrder> listed = await(api.getListOrders(10));
    ASSERT_EQ(listed.size(), whole.size());
    for (qsizetype i = 0; i < listed.size(); ++i) {
        EXPECT_TRUE(listed[i].listOnly);
        EXPECT_FALSE(whole[i].listOnly);
        EXPECT_EQ(listFacts(listed[i]), listFacts(whole[i])) << whole[i].name.toStdString();
    }
    // One page for the four, and the longer order's last two lines after it.
    EXPECT_EQ(store.operations(), (QStringList{"GetListOrders", "ListOrderLines"}));
    EXPECT_EQ(pagesAsked("GetListOrders").first()["first"], 10);
    EXPECT_EQ(pagesAsked("ListOrderLines").first()["id"], longer);

    // Thirty a page within the store's 1,000 points; an order whole alone.
    for (int i = 0; i < 30; ++i)
        addOrder(10 + i);
    store.clearLog();
    EXPECT_EQ(await(api.getListOrders(250)).size(), 34);
    EXPECT_EQ(pagesAsked("GetListOrders").first()["first"], 30);
    EXPECT_EQ(store.operations().count("GetListOrders"), 2);
    store.clearLog();
    // An order read alone gives the same facts as in a page, and even the order of seven lines
    // needs no follow-up request.
    EXPECT_EQ(listFacts(await(api.getOrder(split))), listFacts(whole[2]));
    EXPECT_EQ(await(api.getOrder(longer)).shippingAddressLine, "1 High St");
    EXPECT_EQ(store.operations(), (QStringList{"GetOrder", "GetOrder"}));
}

TEST_F(OrdersFixture, AnOrderTheStoreDoesNotHoldFailsItsRead)
{
    // An unknown id is an error here, unlike the status link at the end, which is then simply
    // absent.
    EXPECT_EQ(failureOf(api.getOrder("gid://shopify/Order/404")), "The online store has no order gid://shopify/Order/404");
}

TEST_F(OrdersFixture, OrderLinesComeNineOrdersAPageWithQuantitySkuAndVariant)
{
    store.variant(ginVariant).sku = "KG-70";
    // Eleven orders at nine a page make two pages. The gift card line has no variant and so no
    // SKU, the case that the keyed read marks with -1.
    for (int i = 0; i < 11; ++i)
        addOrder(i, {{{}, "Kestrel Gin", ginVariant, 2, "30.00", {}, false, {}}, {{}, "Gift Card", {}, 1, "25.00", {}, true, {}}});
    store.clearLog();
    const QList<ShopifyOrder> orders = await(api.getOrderLines(250, QString("created_at:>2026-02-01")));
    ASSERT_EQ(orders.size(), 11);
    const QJsonArray pages = pagesAsked("GetOrderLines");
    ASSERT_EQ(pages.size(), 2);
    EXPECT_EQ(pages[0].toObject().value("first"), 9);
    EXPECT_EQ(pages[0].toObject().value("query"), "created_at:>2026-02-01");
    ASSERT_EQ(orders[0].lineItems.size(), 2);
    EXPECT_EQ(orders[0].lineItems[0].quantity, 2);
    EXPECT_EQ(orders[0].lineItems[0].variantId, ginVariant);
    EXPECT_EQ(orders[0].lineItems[0].sku, QString("KG-70"));
    EXPECT_FALSE(orders[0].lineItems[1].variantId);
    // Without a key table passed in, no keyed lines are made.
    EXPECT_TRUE(orders[0].keyedLines.isEmpty());
    EXPECT_EQ(store.throttledReplies(), 0);

    // Read with keys, every line of every page has its quantity and its SKU's and
    // variant's keys, given once per text; the gift card has neither.
    auto keys = std::make_shared<OrderLineKeys>();
    const QList<ShopifyOrder> keyed = await(api.getOrderLines(250, QString("created_at:>2026-02-01"), keys));
    ASSERT_EQ(keyed.size(), 11);
    // find gives the number under which the table holds a text. The expected lines are built from
    // it, so the test does not depend on which numbers are handed out. The quantities, 2 and 1,
    // are kept as they are.
    const QList<KeyedLine> expected{{qint32(keys->skus.find(QStringLiteral("KG-70"))), qint32(keys->variantIds.find(ginVariant)), 2},
        {-1, -1, 1}};
    for (const ShopifyOrder& order : keyed)
        EXPECT_EQ(order.keyedLines, expected);
    // Eleven orders repeat one SKU and one variant, and the table must hold each text once.
    EXPECT_EQ(keys->skus.size(), 1);
    EXPECT_EQ(keys->variantIds.size(), 1);
}

TEST_F(OrdersFixture, TodaysSalesAskForTheLocalDateInTwoPages)
{
    // British clocks go forward on this date. The search is written as the plain calendar day,
    // without an hour or offset that the change could shift. No orders exist, but the request is
    // sent all the same.
    await(api.getTodaysSalesOrders(QDate(2026, 3, 29)));
    EXPECT_EQ(lastVariables("GetTodaysSales").value("query"), "created_at:>=2026-03-29");
    EXPECT_EQ(lastVariables("GetTodaysSales").value("first"), 142);
}

TEST_F(OrdersFixture, VariantSalesCountOnlyTheLinesThatLeaveTheLocationWithTheirTimes)
{
    // With no variants to look for the answer is known, so nothing is sent.
    EXPECT_TRUE(await(api.getVariantSalesSince({}, shop, QDateTime::currentDateTimeUtc())).isEmpty());
    EXPECT_TRUE(store.operations().isEmpty());

    // Two gin lines in one order, 2 and 1, must come back as a single sale of 3 at the order's
    // time. The rum is not asked for and is left out.
    addOrder(10, {{{}, "Kestrel Gin", ginVariant, 2}, {{}, "Spiced Rum", rumVariant, 1}, {{}, "Kestrel Gin", ginVariant, 1}}, shop);
    addOrder(20, {{{}, "Kestrel Gin", ginVariant, 5}}, bar);
    const QString anywhere = addOrder(30, {{{}, "Kestrel Gin", ginVariant, 1}}, shop);
    store.order(anywhere).fulfillmentOrderIds.clear(); // says nothing of where it ships from
    addOrder(-10, {{{}, "Kestrel Gin", ginVariant, 7}}, shop); // before the moment
    addOrder(40, {{{}, "Custom engraving", {}, 1}}, shop);

    // 09:00 in London's winter is 09:00 UTC; the search is written in UTC either way.
    const QDateTime nine(QDate(2026, 3, 1), QTime(9, 0));
    const QList<VariantSale> sold =
        await(api.getVariantSalesSince({ginVariant, "gid://shopify/ProductVariant/404"}, shop, nine));
    const QDateTime utcNine(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The order ten minutes after nine gives 3 and the one thirty minutes after gives 1. The
    // latter has no fulfilment orders, and an order that names no location is counted, not
    // dropped. The unknown variant adds no entry.
    EXPECT_EQ(sold, (QList<VariantSale>{{ginVariant, 3, utcNine.addSecs(600)}, {ginVariant, 1, utcNine.addSecs(1800)}}));
    EXPECT_EQ(lastVariables("GetVariantSales").value("query"), "created_at:>2026-03-01T09:00:00Z");
    await(api.getVariantSalesSince({ginVariant}, shop, QDateTime(QDate(2026, 7, 1), QTime(10, 30))));
    EXPECT_EQ(lastVariables("GetVariantSales").value("query"), "created_at:>2026-07-01T09:30:00Z"); // summer time
}

TEST_F(OrdersFixture, VariantSalesReadEveryOrderSinceAndEveryLongList)
{
    for (int i = 0; i < 60; ++i)
        addOrder(1 + i, {{{}, "Kestrel Gin", ginVariant, 1}}, shop);
    // Twelve lines and a fulfilment order of twelve: beyond the page's caps of ten.
    QList<FakeShopifyStore::OrderLine> many;
    for (int i = 0; i < 11; ++i)
        many.append({{}, "Spiced Rum", rumVariant, 1});
    // The gin stands twelfth, beyond what the first page returns, so its 4 bottles are counted
    // only if the rest of the lines are read.
    many.append({{}, "Kestrel Gin", ginVariant, 4});
    addOrder(70, many, shop);
    // Split between the bar and the shop: the gin leaves the shop, the rum the bar, and
    // the fulfilment orders beyond the page's first are read after it.
    const QString split = addOrder(80, {{{}, "Spiced Rum", rumVariant, 2}, {{}, "Kestrel Gin", ginVariant, 3}}, bar);
    FakeShopifyStore::FulfillmentOrder& atBar = store.fulfillmentOrder(onlyFulfillmentOrder(split));
    // takeLast moves the gin line out of the bar's part, so it is not held by both. This is done
    // before the insert, which may move the records that atBar refers to.
    FakeShopifyStore::FulfillmentOrder atShop{"gid://shopify/FulfillmentOrder/shop-part", split, shop, "OPEN", {atBar.lines.takeLast()}};
    store.data().fulfillmentOrders.insert(atShop.id, atShop);
    store.order(split).fulfillmentOrderIds.append(atShop.id);

    const QList<VariantSale> sold = await(
        api.getVariantSalesSince({ginVariant, rumVariant}, shop, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)));
    // These counters hide the fixture's members of the same names, which are product ids. Anything
    // that is not the gin variant is added to rum, as just two variants were asked for.
    qint64 gin = 0;
    qint64 rum = 0;
    for (const VariantSale& sale : sold)
        (sale.variantId == ginVariant ? gin : rum) += sale.quantity;
    // Sixty single orders, 4 from the long order and 3 from the split one. Rum is 11 from the long
    // order; the 2 that leave the bar are not counted.
    EXPECT_EQ(gin, 60 + 4 + 3);
    EXPECT_EQ(rum, 11);
    // An order gives one entry per variant: 60 for the single orders, two for the long one and one
    // for the split one.
    EXPECT_EQ(sold.size(), 63);
    // 19 orders a page, which the store's 1,000 points allow.
    const QJsonArray pages = pagesAsked("GetVariantSales");
    // There are 62 orders, which at 19 a page make three full pages and one of 5.
    ASSERT_EQ(pages.size(), 4);
    EXPECT_EQ(pages[0].toObject().value("first"), 19);
    EXPECT_EQ(count("OrderSaleLines"), 1);
    EXPECT_EQ(count("OrderSaleFulfillmentOrders"), 1);
    EXPECT_EQ(count("FulfillmentOrderSaleLines"), 2); // the long one, and the one found late
    EXPECT_EQ(store.throttledReplies(), 0);
}

TEST_F(OrdersFixture, TagsHoldsPickupAndMovesChangeTheOrderWithoutAKey)
{
    const QString id = addOrder(0, {{{}, "Kestrel Gin", ginVariant, 1}});
    const QString fo = onlyFulfillmentOrder(id);

    await(api.addOrderTag(id, "shelf-picked"));
    await(api.addOrderTag(id, "ready-to-collect"));
    EXPECT_EQ(lastVariables("AddTag"), (QJsonObject{{"id", id}, {"tags", QJsonArray{"ready-to-collect"}}}));
    await(api.removeOrderTag(id, "shelf-picked"));
    EXPECT_EQ(store.order(id).tags, QStringList{"ready-to-collect"});

    await(api.holdFulfillmentOrder(fo, QString("Tasting event"), QDate(2026, 3, 5)));
    // The reason sent is OTHER; the given text goes into the notes, with the date after a dash as
    // day, month and year.
    EXPECT_EQ(lastVariables("HoldFulfillmentOrder"),
        (QJsonObject{{"id", fo}, {"fulfillmentHold", QJsonObject{{"reason", "OTHER"},
                                                        {"reasonNotes", "Tasting event \u2014 05/03/2026"},
                                                        {"notifyMerchant", false}}}}));
    ShopifyOrder held = await(api.getOrders(1)).value(0);
    EXPECT_EQ(held.onHoldFulfillmentOrderIds, QStringList{fo});
    EXPECT_EQ(held.holdReason, "Tasting event \u2014 05/03/2026");
    // Without a reason, whether empty or absent, the date stands alone with no dash before it.
    EXPECT_EQ(ShopifyOrdersApi::holdReasonNotes(QString(), QDate(2026, 3, 5)), "05/03/2026");
    EXPECT_EQ(ShopifyOrdersApi::holdReasonNotes(std::nullopt, QDate(2026, 12, 25)), "25/12/2026");

    await(api.releaseFulfillmentOrderHold(fo));
    EXPECT_EQ(store.fulfillmentOrder(fo).status, "OPEN");

    store.stock(store.variant(ginVariant).itemId, bar, 5);
    await(api.moveFulfillmentOrder(fo, bar));
    EXPECT_EQ(store.fulfillmentOrder(fo).locationId, bar);

    // The store refuses the pickup step for an order that is not for local pickup, so the method
    // must be set first.
    store.fulfillmentOrder(fo).methodType = "PICK_UP";
    await(api.markReadyForPickup({fo}));
    EXPECT_EQ(lastVariables("ReadyForPickup"),
        (QJsonObject{{"input", QJsonObject{{"lineItemsByFulfillmentOrder", QJsonArray{QJsonObject{{"fulfillmentOrderId", fo}}}}}}}));
    EXPECT_TRUE(await(api.getOrders(1)).value(0).isReadyToCollect());

    // No mutation of these documents an idempotency key in this API version.
    for (const QString& operation : store.operations())
        EXPECT_FALSE(lastDocument(operation).contains("@idempotent")) << operation.toStdString();
}

TEST_F(OrdersFixture, ActionsFailWithTheirPrefixAndTheStoresMessages)
{
    const QString id = addOrder(0, {{{}, "Kestrel Gin", ginVariant, 1}});
    const QString fo = onlyFulfillmentOrder(id);
    const QString unknownOrder = "gid://shopify/Order/404";
    const QString unknownFo = "gid://shopify/FulfillmentOrder/404";
    EXPECT_EQ(failureOf(api.addOrderTag(unknownOrder, "x")), "Tag add failed: Order does not exist");
    EXPECT_EQ(failureOf(api.removeOrderTag(unknownOrder, "x")), "Tag remove failed: Order does not exist");
    EXPECT_EQ(failureOf(api.holdFulfillmentOrder(unknownFo, {}, QDate(2026, 3, 5))),
        "Schedule failed: Fulfillment order does not exist.");
    EXPECT_EQ(failureOf(api.releaseFulfillmentOrderHold(fo)), "Release failed: The fulfillment order is not on hold.");
    // The call passes on a message for each of the two ids, joined in one failure. The known order
    // is refused because its method was not set to pickup.
    EXPECT_EQ(failureOf(api.markReadyForPickup({fo, unknownFo})),
        "Ready-for-pickup failed: The fulfillment order is not for local pickup.; Fulfillment order does not exist.");
    EXPECT_EQ(failureOf(api.moveFulfillmentOrder(fo, "gid://shopify/Location/404")), "Move failed: Location not found.");
    EXPECT_EQ(store.fulfillmentOrder(fo).status, "OPEN");
    EXPECT_EQ(store.fulfillmentOrder(fo).locationId, shop);

    // An empty location is no location: nothing is sent.
    store.clearLog();
    EXPECT_EQ(failureOf(api.moveFulfillmentOrder(fo, "")), "Move failed: no location was chosen");
    await(api.markReadyForPickup({}));
    EXPECT_TRUE(store.operations().isEmpty());

    // A missing result fails the hold, release and move; the tags and pickup take it as done.
    for (const char* root : {"fulfillmentOrderHold", "fulfillmentOrderReleaseHold", "fulfillmentOrderMove", "tagsAdd",
             "fulfillmentOrderLineItemsPreparedForPickup"}) {
        // The fault is matched by the mutation's result field here, not by the operation's name.
        // All five are set up beforehand and wait for the request that matches them.
        Fault fault{Fault::Kind::Body, QString::fromLatin1(root)};
        fault.body = QByteArray(R"({"data": {")") + root + R"(": null}})";
        store.inject(fault);
    }
    EXPECT_EQ(failureOf(api.holdFulfillmentOrder(fo, {}, QDate(2026, 3, 5))),
        "Schedule failed: the online store's answer has no result");
    EXPECT_EQ(failureOf(api.releaseFulfillmentOrderHold(fo)), "Release failed: the online store's answer has no result");
    EXPECT_EQ(failureOf(api.moveFulfillmentOrder(fo, bar)), "Move failed: the online store's answer has no result");
    await(api.addOrderTag(id, "x"));
    store.fulfillmentOrder(fo).methodType = "PICK_UP";
    await(api.markReadyForPickup({fo}));

    // The actions are not retried when throttled; the paged queries are.
    store.inject({Fault::Kind::Throttled, "AddTag"});
    // A throttled action fails with the store's bare message, without the usual prefix, and
    // sending it again is left to the caller.
    EXPECT_EQ(failureOf(api.addOrderTag(id, "y")), "Throttled");
    store.inject({Fault::Kind::Throttled, "GetOrders"});
    EXPECT_EQ(await(api.getOrders(1)).size(), 1);
}

TEST_F(OrdersFixture, AnAnswerThatCannotBeReadFailsTheWholeQuery)
{
    addOrder(0);
    struct Row {
        const char* body;
        const char* message;
    };
    // The rows go from a bad field to a bad list: a missing time in the second order, a null
    // quantity, no pageInfo, no orders, a node that is not an object, and a next page with no
    // cursor. In the first row one good order does not save the call.
    const Row rows[] = {
        {R"({"data": {"orders": {"pageInfo": {"hasNextPage": false}, "nodes": [
            {"id": "gid://shopify/Order/1", "name": "#1", "createdAt": "2026-03-01T09:00:00Z"},
            {"id": "gid://shopify/Order/2", "name": "#2"}]}}})",
            "Cannot read order gid://shopify/Order/2: \"createdAt\" is missing"},
        {R"({"data": {"orders": {"pageInfo": {"hasNextPage": false}, "nodes": [
            {"id": "gid://shopify/Order/1", "name": "#1", "createdAt": "2026-03-01T09:00:00Z",
             "lineItems": {"nodes": [{"title": "Gin", "quantity": null}]}}]}}})",
            "Cannot read an order line: \"quantity\" is missing"},
        {R"({"data": {"orders": {"nodes": []}}})", "The online store's answer has no orders list"},
        {R"({"data": {"orders": null}})", "The online store's answer has no orders list"},
        {R"({"data": {"orders": {"pageInfo": {"hasNextPage": false}, "nodes": ["#1"]}}})",
            "The online store's answer holds an order that is not an object"},
        {R"({"data": {"orders": {"pageInfo": {"hasNextPage": true, "endCursor": null}, "nodes": []}}})",
            "The online store gave no cursor to the next page while listing the orders; the download stopped."},
    };
    for (const Row& row : rows) {
        Fault fault{Fault::Kind::Body, "GetOrders"};
        fault.body = row.body;
        store.inject(fault);
        EXPECT_EQ(failureOf(api.getOrders(10)), row.message);
    }
}

TEST_F(OrdersFixture, TheStatusLinkIsTheOrdersOrNone)
{
    const QString id = addOrder(0);
    // The link is built from the part of the order's id after the last slash, not from the whole
    // id.
    EXPECT_EQ(await(api.fetchOrderStatusUrl(id)),
        "https://" + store.domain() + "/orders/" + id.section('/', -1) + "/authenticate");
    EXPECT_EQ(lastVariables("OrderStatusUrl"), (QJsonObject{{"id", id}}));
    EXPECT_FALSE(await(api.fetchOrderStatusUrl("gid://shopify/Order/404")));
}

} // namespace
