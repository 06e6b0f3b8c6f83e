/*
 * Drives the customer list held by customersProvider against a fake Shopify store, through
 * loading, refreshing, single deletion and bulk deletion. A test seeds the store with add and then
 * calls start, which builds a container whose client provider is overridden and waits for the
 * first load. After that the notifier acts, and the checks compare the names held in memory with
 * what the store still has and which operations it was sent. Seeding comes before start because
 * the list is loaded once there, and a customer added later shows only after a refresh.
 */
#include "providers/online_store/shopify_client_provider.h"
#include "providers/orders/customers_provider.h"
#include "services/online_store/shopify_fixture.h"
#include "state/provider_container.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// The base fixture owns the fake store and the client; this adds the container, which start must
// create before list, notifier or names can be used.
struct CustomerList : ravelin::test::ShopifyFixture {
    std::unique_ptr<state::ProviderContainer> container;

    CustomerList()
    {
        // The client's waits pass on the store's clock, so the budget refills as they would.
        store.setClockScale(0);
        ShopifyTransport transport;
        transport.baseUrl = store.baseUrl();
        // A wait is recorded and moves the store's clock forward by the same number of
        // milliseconds, then returns at once. A throttled client therefore finds a refilled budget
        // without the test spending real time.
        transport.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            sleeps.push_back(d);
            store.advanceClock(double(d.count()));
            co_return;
        };
        client = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
    }
    // Returns the id the store gave. A customer with one or more orders is one the store refuses
    // to delete, which the deletion tests rely on.
    QString add(const QString& name, qint64 orders = 0)
    {
        FakeShopifyStore::Customer c;
        c.firstName = name;
        c.numberOfOrders = orders;
        return store.addCustomer(c);
    }
    void start(std::shared_ptr<ShopifyClient> connected)
    {
        container = std::make_unique<state::ProviderContainer>(
            std::vector<state::ProviderOverride>{state::overrideWithValue(shopifyClientProvider, std::move(connected))});
        // This first read starts the load; the loop below then waits for it to end, in data or in
        // an error. The assertion leaves only this helper, so a test carries on even if the load
        // never settles.
        container->read(customersProvider);
        ASSERT_TRUE(processUntil([&] { return !list().isLoading(); }));
    }
    state::AsyncValue<QList<ShopifyCustomer>> list() { return container->read(customersProvider); }
    CustomersNotifier& notifier() { return container->notifier(customersProvider); }
    // Names come from the value the state holds, which is still the previous list while it reloads
    // or after a failed refresh, and nothing if there never was one.
    QStringList names()
    {
        QStringList out;
        for (const ShopifyCustomer& c : list().valueOr({}))
            out.append(c.displayName);
        return out;
    }
};

TEST_F(CustomerList, RefreshLoadsAgainAndHoldsAFailureWithThePreviousList)
{
    add("Ann");
    start(client);
    EXPECT_EQ(names(), QStringList{"Ann"});
    add("Bob");
    // The task runs as far as its first wait when it is called, so the loading state can be
    // checked before anything is awaited.
    QCoro::Task<> refreshing = notifier().refresh();
    EXPECT_TRUE(list().isLoading());
    EXPECT_EQ(names(), QStringList{"Ann"}) << "the list stays while it reloads";
    await(std::move(refreshing));
    EXPECT_TRUE(list().isData());
    EXPECT_EQ(names(), (QStringList{"Ann", "Bob"}));

    // The await returns normally despite the 500 reply; the failure is found only in the held
    // state, beside the list from the earlier load.
    store.inject({.kind = Fault::Kind::HttpStatus, .match = "GetCustomers", .status = 500});
    await(notifier().refresh()); // never fails
    EXPECT_TRUE(list().hasError());
    EXPECT_EQ(names(), (QStringList{"Ann", "Bob"}));
}

TEST_F(CustomerList, OneDeletionDropsTheCustomerOrFailsWithTheStoresRefusal)
{
    const QString ann = add("Ann");
    const QString bob = add("Bob", 2);
    start(client);
    await(notifier().deleteCustomer(ann));
    EXPECT_EQ(names(), QStringList{"Bob"});
    // Bob has two orders, so the store refuses, and its own wording must reach the caller
    // unchanged.
    EXPECT_EQ(failureOf(notifier().deleteCustomer(bob)), "Customer can’t be deleted because they have orders");
    EXPECT_EQ(names(), QStringList{"Bob"});
    EXPECT_EQ(count("GetCustomers"), 1) << "a deletion never reloads the list";

    // Without a connection nothing is sent.
    state::ProviderContainer offline({state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    // A second container with a null client; its list settles as data rather than as an error,
    // while the first container stays connected.
    ASSERT_TRUE(processUntil([&] { return offline.read(customersProvider).isData(); }));
    await(offline.notifier(customersProvider).deleteCustomer(bob));
    await(offline.notifier(customersProvider).bulkDeleteCustomers({bob}));
    // Bob is still in the store after both offline calls, and neither call threw.
    EXPECT_EQ(store.customers().size(), 1);
}

TEST_F(CustomerList, ADeletionTheStoreMadeIsNotReportedAsFailedAfterAFailedLoad)
{
    const QString ann = add("Ann");
    // Injected before start, so that the very first load fails and there is no earlier list from
    // which the deletion could drop Ann.
    store.inject({.kind = Fault::Kind::HttpStatus, .match = "GetCustomers", .status = 500});
    start(client);
    ASSERT_TRUE(list().hasError());
    await(notifier().deleteCustomer(ann));
    EXPECT_TRUE(store.customers().isEmpty());
    EXPECT_TRUE(list().hasError()) << "the failed load stays shown until the list is loaded again";
}

TEST_F(CustomerList, ABulkDeletionDropsWhatWasDeletedAndSummarisesTheFailures)
{
    const QString ann = add("Ann");
    const QString bob = add("Bob", 1);
    const QString cat = add("Cat");
    const QString dan = add("Dan", 3);
    start(client);

    try {
        // The refused Bob stands between two customers that can go, so Cat's removal shows that
        // one refusal does not stop the rest.
        await(notifier().bulkDeleteCustomers({ann, bob, cat}));
        // Reached only when nothing was thrown; without it a bulk deletion that swallowed its
        // failures would pass.
        ADD_FAILURE() << "expected a failure";
    } catch (const BulkDeleteError& e) {
        EXPECT_EQ(e.message(), "1 deletion(s) failed: Customer can’t be deleted because they have orders");
        EXPECT_EQ(e.failedIds(), QSet<QString>{bob});
    }
    EXPECT_EQ(names(), (QStringList{"Bob", "Dan"}));

    try {
        await(notifier().bulkDeleteCustomers({bob, dan}));
        ADD_FAILURE() << "expected a failure";
    } catch (const BulkDeleteError& e) {
        // Both refusals give the same reason, and the summary states it once after the count.
        EXPECT_EQ(e.message(), "2 deletion(s) failed: Customer can’t be deleted because they have orders");
        EXPECT_EQ(e.failedIds(), (QSet<QString>{bob, dan}));
    }
    EXPECT_EQ(names(), (QStringList{"Bob", "Dan"}));
}

TEST_F(CustomerList, HundredsAreDeletedAFewAtATimeWithinTheBudget)
{
    QList<QString> ids;
    for (int i = 0; i < 120; ++i)
        ids.append(add(QStringLiteral("Fake %1").arg(i)));
    // Not among the ids to delete, so it must be the one left over.
    const QString kept = add("Real", 5);
    start(client);
    // A small bucket: all at once would be throttled far past the client's retries.
    store.setBudget(60, 10);
    std::vector<int> done;
    await(notifier().bulkDeleteCustomers(ids, [&](int finished, int total) {
        // The total is that of the whole request, not of the group just finished.
        EXPECT_EQ(total, 120);
        done.push_back(finished);
    }));
    EXPECT_EQ(names(), QStringList{"Real"});
    ASSERT_EQ(store.customers().size(), 1);
    EXPECT_EQ(store.customers()[0].id, kept);
    // Each throttled reply costs exactly one more request, so 120 deletions with 7 throttled
    // replies would make 127.
    EXPECT_EQ(count("DeleteCustomer"), 120 + store.throttledReplies()) << "only throttled ones are sent again";
    // Progress is reported once per group, not once per customer. The exact division holds only
    // while kDeletionsAtOnce divides 120.
    ASSERT_EQ(done.size(), size_t(120 / CustomersNotifier::kDeletionsAtOnce));
    EXPECT_EQ(done.front(), CustomersNotifier::kDeletionsAtOnce);
    EXPECT_EQ(done.back(), 120);
}

} // namespace
