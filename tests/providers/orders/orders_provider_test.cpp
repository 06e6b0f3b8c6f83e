/*
 * Checks the order list, the count of orders to fulfil and the reading of single orders against a
 * fake Shopify store. Orders get explicit creation times, so the newest-first order is known
 * beforehand, and start only builds the container: a provider loads when a test first reads or
 * listens to it. That lets a test compare the store's log of operations with exactly what it asked
 * for. The list comes from two listings, the newest orders and those on hold, merged without
 * duplicates, whereas the count comes from a query of its own.
 */
#include "providers/online_store/shopify_client_provider.h"
#include "providers/orders/orders_providers.h"
#include "services/online_store/shopify_fixture.h"
#include "state/provider_container.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

struct OrdersList : ravelin::test::ShopifyFixture {
    // Initialised after the base class has built the store and before the constructor body;
    // addOrder places its orders at this location.
    QString shop = store.addLocation("Shop");
    std::unique_ptr<state::ProviderContainer> container;

    // The two listings page at once; the waits are not slept here, so the budget is
    // one that does not run dry between them.
    OrdersList() { store.setBudget(20'000, 1'000); }

    // The order is created the given number of minutes after 09:00 UTC on 1 March 2026, so 300
    // means 14:00. Larger numbers are newer. Leaving out the fulfilment status is a different case
    // from passing an empty one.
    QString addOrder(int minutes, std::optional<QString> fulfilment = {}, const QString& financial = "PAID")
    {
        FakeShopifyStore::Order order;
        order.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)
                              .addSecs(60 * minutes)
                              .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
        order.displayFulfillmentStatus = fulfilment;
        order.financialStatus = financial;
        return store.addOrder(order, shop);
    }
    void hold(const QString& orderId)
    {
        // Holds the first fulfilment order only, and needs the order to have one.
        store.fulfillmentOrder(store.order(orderId).fulfillmentOrderIds[0]).status = "ON_HOLD";
    }
    void start(std::shared_ptr<ShopifyClient> connected)
    {
        // Nothing is read here, unlike a start that waits for the list, so a test can use the
        // count without ever loading the orders.
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::ProviderOverride>{state::overrideWithValue(shopifyClientProvider, std::move(connected))});
    }
    state::AsyncValue<QList<ShopifyOrder>> orders() { return container->read(ordersProvider); }
    OrdersNotifier& notifier() { return container->notifier(ordersProvider); }
    bool settled()
    {
        // The first call to orders starts the load. The result is true for a failed load too, so
        // callers check isData or hasError themselves.
        return processUntil([&] { return !orders().isLoading(); }, 60'000);
    }
    QStringList ids()
    {
        QStringList out;
        for (const ShopifyOrder& o : orders().valueOr({}))
            out.append(o.id);
        return out;
    }
};

TEST_F(OrdersList, TheNewestAndTheHeldOrdersAreListedOnceNewestFirst)
{
    // The oldest order of all, so it can reach the list only through the listing of held orders.
    const QString oldHeld = addOrder(0);
    hold(oldHeld);
    for (int i = 1; i < 251; ++i)
        addOrder(i);
    // With this one there are 252 orders. The newest 250 are this one and those of minutes 250
    // down to 2; minute 1 falls out, and minute 0 comes back because it is held.
    const QString newHeld = addOrder(300);
    hold(newHeld);
    start(client);
    ASSERT_TRUE(settled());
    ASSERT_TRUE(orders().isData()) << orders().error().toStdString();
    const QStringList listed = ids();
    EXPECT_EQ(listed.size(), 251); // the 250 newest and the older held one
    EXPECT_EQ(listed.first(), newHeld);
    // This order is in both listings, being the newest and held, and the merge must keep one copy.
    EXPECT_EQ(listed.count(newHeld), 1);
    EXPECT_EQ(listed.last(), oldHeld);
    qsizetype heldPages = 0;
    // Both listings use the same operation, so the held one is told apart by the search text in
    // its variables.
    for (const QJsonObject& body : store.graphqlBodies())
        heldPages += body.value("variables").toObject().value("query") == OrdersNotifier::kOnHoldSearch;
    EXPECT_EQ(heldPages, 1);
    // What the tiles show, 30 a page within the store's 1,000 points: 9 pages for the
    // newest, one for the held.
    EXPECT_EQ(store.operations(), QStringList(10, QStringLiteral("GetListOrders")));
    EXPECT_TRUE(orders().value()->first().listOnly);
}

TEST_F(OrdersList, TheBadgeIsTheStoresCountAndLoadsNoList)
{
    const QString held = addOrder(0);
    hold(held);
    for (int i = 1; i < 300; ++i)
        addOrder(i);
    start(client);
    // Starts at a value no count can have, so that a count never delivered is not taken for zero.
    int count = -1;
    const auto subscription = container->listen(
        unfulfilledOrdersCountProvider, [&](const auto&, const int& next) { count = next; }, true);
    ASSERT_TRUE(processUntil([&] { return count == 299; }, 60'000)) << count << " (the held one is not to fulfil)";
    // The single operation shows that listening to the count did not load the order list.
    EXPECT_EQ(store.operations(), QStringList{"CountOrders"});
    EXPECT_EQ(store.graphqlBodies().first().value("variables").toObject().value("query"), OrdersToFulfilNotifier::kSearch);
}

TEST_F(OrdersList, SearchAndFilterKeepTheStoresOrderWithoutTheHeldOrders)
{
    const QString shipped = addOrder(1, "FULFILLED");
    const QString held = addOrder(2);
    hold(held);
    const QString open = addOrder(3);
    start(client);
    ASSERT_TRUE(settled());
    // The held order takes its place by time, between the other two, and is not put first or last.
    EXPECT_EQ(ids(), (QStringList{open, held, shipped}));

    // Clears what the first load sent, so that the log below belongs to the search alone.
    store.clearLog();
    await(notifier().search(""));
    // The held order is still here because it is among the newest, not because it was asked for: a
    // single listing was sent where the first load sends two.
    EXPECT_EQ(ids(), (QStringList{open, held, shipped}));
    // Pages of as many as their cost allows, without a search text.
    EXPECT_EQ(store.operations(), QStringList{"GetListOrders"});
    for (const QJsonObject& body : store.graphqlBodies()) {
        EXPECT_EQ(body.value("variables").toObject().value("query"), QJsonValue(QJsonValue::Null));
        EXPECT_EQ(body.value("variables").toObject().value("first"), 30);
    }

    await(notifier().filterStatus("fulfillment_status:shipped"));
    EXPECT_EQ(ids(), QStringList{shipped});
    // The third order added is not shipped, yet it is found straight after the shipped filter, so
    // a search replaces the filter instead of narrowing it.
    await(notifier().search("#1003"));
    EXPECT_EQ(ids(), QStringList{open});
    // A refresh drops the search and goes back to the full list.
    await(notifier().refresh());
    EXPECT_EQ(ids(), (QStringList{open, held, shipped}));
}

TEST_F(OrdersList, OrdersToFulfilAreTheStoresCountKeptWhileItCountsAgain)
{
    // Ten orders with differing fulfilment and payment statuses, of which the store's search must
    // count five.
    addOrder(1);
    addOrder(2, QString(""));
    addOrder(3, "open");
    addOrder(4, "PENDING_FULFILLMENT");
    addOrder(5, "PARTIALLY_FULFILLED");
    addOrder(6, "FULFILLED");
    addOrder(7, "UNFULFILLED", "REFUNDED");
    addOrder(8, "UNFULFILLED", "partially_refunded");
    addOrder(9, "", "VOIDED");
    addOrder(10, "UNFULFILLED", "PARTIALLY_PAID");
    start(client);
    int count = -1;
    const auto subscription = container->listen(
        unfulfilledOrdersCountProvider, [&](const auto&, const int& next) { count = next; }, true);
    ASSERT_TRUE(processUntil([&] { return count == 5; }, 60'000)) << count;

    // A refresh that fails keeps the count it had, then shows the error.
    OrdersToFulfilNotifier& toFulfil = container->notifier(ordersToFulfilProvider);
    // The fault is matched by operation name, so it hits the count and leaves the list's queries
    // alone.
    store.inject({Fault::Kind::GraphqlErrors, "CountOrders", 500, {"Internal error"}});
    QCoro::Task<> refreshing = toFulfil.refresh();
    EXPECT_TRUE(container->read(ordersToFulfilProvider).isLoading());
    // The derived count keeps giving the last number while its source is loading, so the badge
    // does not drop to zero.
    EXPECT_EQ(container->read(unfulfilledOrdersCountProvider), 5);
    await(std::move(refreshing));
    EXPECT_EQ(container->read(ordersToFulfilProvider).error(), "Internal error");
    EXPECT_EQ(count, 5);
    // The list's refresh counts again too.
    addOrder(11);
    await(notifier().refresh());
    EXPECT_TRUE(orders().isData());
    // Polled instead of read at once, since the refresh awaited above is the list's and the new
    // count may arrive after it.
    ASSERT_TRUE(processUntil([&] { return count == 6; })) << count;
}

TEST_F(OrdersList, AListFailureIsTheListsAndTheNextRefreshTriesAgain)
{
    addOrder(1);
    start(client);
    ASSERT_TRUE(settled());
    store.inject({Fault::Kind::GraphqlErrors, "GetListOrders", 500, {"Internal error"}});
    QCoro::Task<> refreshing = notifier().refresh();
    EXPECT_TRUE(orders().isLoading());
    await(std::move(refreshing));
    EXPECT_TRUE(orders().hasError());
    EXPECT_EQ(orders().error(), "Internal error");
    // The injected fault was used up by the first refresh, so this one gets through.
    await(notifier().refresh());
    EXPECT_TRUE(orders().isData());
}

TEST_F(OrdersList, AnOrderIsReadWholeOnceAListAndAnActionReadsItAgainInItsPlace)
{
    addOrder(1);
    const QString middle = addOrder(2);
    addOrder(3);
    start(client);
    ASSERT_TRUE(settled());
    const QStringList listed = ids();
    store.clearLog();
    // The list holds the order with listOnly set, so the first request for it whole has to go to
    // the store.
    const ShopifyOrder whole = await(notifier().wholeOrder(middle));
    EXPECT_FALSE(whole.listOnly);
    EXPECT_EQ(whole.id, middle);
    // The second request is answered from what is held; the log below still shows a single
    // GetOrder.
    EXPECT_EQ(await(notifier().wholeOrder(middle)), whole);
    EXPECT_EQ(store.operations(), QStringList{"GetOrder"});

    // Another device tags the order; the action's read puts it whole in its place.
    store.order(middle).tags = {"shelf-picked"};
    await(notifier().refreshOrder(middle));
    EXPECT_EQ(ids(), listed);
    // Index 1 is the middle order, as the list runs 3, 2, 1 by minute.
    EXPECT_TRUE((*orders().value())[1].isShelfPicked());
    EXPECT_FALSE((*orders().value())[1].listOnly);
    // The neighbour still holds only the list's fields, so the reload touched one entry.
    EXPECT_TRUE((*orders().value())[0].listOnly);
    EXPECT_TRUE(await(notifier().wholeOrder(middle)).isShelfPicked());
    // One read for the first whole order and one for refreshOrder; the wholeOrder call after it
    // used the order just placed in the list.
    EXPECT_EQ(store.operations(), (QStringList{"GetOrder", "GetOrder"}));

    // A list loaded again reads the whole order again.
    await(notifier().refresh());
    // Cleared after the refresh so that the listing operations are not in the log.
    store.clearLog();
    EXPECT_TRUE(await(notifier().wholeOrder(middle)).isShelfPicked());
    EXPECT_EQ(store.operations(), QStringList{"GetOrder"});
}

TEST_F(OrdersList, WithoutAStoreTheListIsEmptyAndNothingIsAsked)
{
    // The store does have an order, so an empty list shows that it was not asked.
    addOrder(1);
    start(nullptr);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(orders().isData());
    EXPECT_TRUE(ids().isEmpty());
    await(notifier().refresh());
    EXPECT_TRUE(ids().isEmpty());
    // Without a store the count is zero rather than an error, and reading it sends nothing either.
    EXPECT_EQ(container->read(unfulfilledOrdersCountProvider), 0);
    EXPECT_TRUE(store.operations().isEmpty());
}

} // namespace
