/*
 * Checks the customer calls (paged listing, creation and deletion) against a fake Shopify store,
 * and then the provider that serves the customer list. The fixture swaps the client for one whose
 * waits move the store's clock, so paging can wait on the request budget without taking real time.
 * Failures are staged either by the store's own rules or by an injected fault that answers the
 * next matching request. The checks on variables read the logged requests, and the checks on
 * results read what the call returned or what the store now holds.
 */
#include "providers/online_store/shopify_client_provider.h"
#include "providers/orders/customers_provider.h"
#include "services/online_store/shopify_fixture.h"
#include "services/orders/shopify_customers_api.h"
#include "state/provider_container.h"

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

struct CustomersFixture : ravelin::test::ShopifyFixture {
    // Built in the constructor's body, since it must hold the client made there and not the one
    // from the base fixture.
    std::shared_ptr<ShopifyCustomersApi> api;

    CustomersFixture()
    {
        // The client's waits pass on the store's clock, so the budget refills as they would.
        store.setClockScale(0);
        ShopifyTransport transport;
        transport.baseUrl = store.baseUrl();
        // Stands in for a real delay: it notes the wait, moves the fake clock on by the same
        // milliseconds and returns at once. It keeps a pointer to the fixture, so the client must
        // not wait after the fixture is gone.
        transport.sleep = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
            sleeps.push_back(d);
            store.advanceClock(double(d.count()));
            co_return;
        };
        client = std::make_shared<ShopifyClient>(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, transport);
        api = std::make_shared<ShopifyCustomersApi>(client);
    }
    QString addNamed(const QString& first, const QString& last, std::optional<QString> email = {},
        std::optional<QString> phone = {})
    {
        FakeShopifyStore::Customer c;
        c.firstName = first;
        c.lastName = last;
        c.email = std::move(email);
        c.phone = std::move(phone);
        return store.addCustomer(c);
    }
};

} // namespace

TEST_F(CustomersFixture, EveryCustomerComesDownPageByPageInTheStoresOrder)
{
    // 401 customers at 200 a page make pages of 200, 200 and 1, so both a full page followed by
    // another and a short last page are met.
    for (int i = 0; i < 401; ++i)
        addNamed(QStringLiteral("Customer"), QString::number(i));
    FakeShopifyStore::Customer& rich = store.customers()[3];
    rich.email = "ann@example.com";
    rich.phone = "+447700900123";
    rich.numberOfOrders = 12;
    rich.amountSpent = "431.50";
    rich.tags = {"vip", "whisky club"};
    // The empty city must vanish from the one-line address without leaving a stray comma: "1 High
    // St, United Kingdom".
    rich.defaultAddress = {{"address1", "1 High St"}, {"city", ""}, {"country", "United Kingdom"}};
    rich.lastOrderProcessedAt = "2026-03-01T09:30:00Z";

    const QList<ShopifyCustomer> customers = await(api->getCustomers());
    ASSERT_EQ(customers.size(), 401);
    EXPECT_EQ(customers[0].displayName, "Customer 0");
    EXPECT_EQ(customers[400].displayName, "Customer 400");
    EXPECT_EQ(store.operations(), (QStringList{"GetCustomers", "GetCustomers", "GetCustomers"}));
    EXPECT_EQ(store.graphqlBodies()[0].value("variables").toObject(),
        (QJsonObject{{"first", 200}, {"after", QJsonValue::Null}, {"query", QJsonValue::Null}}));
    // Both later pages must carry a cursor, and two different ones; a repeated cursor would fetch
    // the same page again.
    EXPECT_TRUE(store.graphqlBodies()[1].value("variables").toObject().value("after").isString());
    EXPECT_NE(store.graphqlBodies()[1].value("variables").toObject().value("after"),
        store.graphqlBodies()[2].value("variables").toObject().value("after"));
    EXPECT_FALSE(sleeps.empty()) << "the pages wait on the budget, which three of them overspend";
    // No throttled replies, together with the recorded waits, means the client waited before
    // sending and was not first refused.
    EXPECT_EQ(store.throttledReplies(), 0);

    const ShopifyCustomer& ann = customers[3];
    EXPECT_EQ(ann.id, rich.id);
    EXPECT_EQ(ann.email, "ann@example.com");
    EXPECT_EQ(ann.phone, "+447700900123");
    EXPECT_EQ(ann.numberOfOrders, 12);
    EXPECT_EQ(ann.amountSpent, "431.50");
    EXPECT_EQ(ann.currencyCode, "GBP");
    EXPECT_EQ(ann.tags, (QStringList{"vip", "whisky club"}));
    EXPECT_EQ(ann.defaultAddress, "1 High St, United Kingdom");
    EXPECT_EQ(ann.lastOrderAt, QDateTime(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC));
    EXPECT_EQ(customers[0].email, std::nullopt);
    EXPECT_EQ(customers[0].defaultAddress, std::nullopt);
    EXPECT_EQ(customers[0].lastOrderAt, std::nullopt);
}

TEST_F(CustomersFixture, AnUnreadableCustomerOrAMissingListFailsTheWholeQuery)
{
    addNamed("Ann", "Lee");
    // The first customer is complete and the second lacks createdAt. The call fails as a whole and
    // names the second one, so a caller does not get a list with a customer silently left out.
    store.inject({.kind = Fault::Kind::Body, .match = "GetCustomers",
        .body = R"({"data":{"customers":{"pageInfo":{"hasNextPage":false,"endCursor":null},)"
                R"("nodes":[{"id":"gid://shopify/Customer/1","displayName":"Ann","createdAt":"2026-01-01T00:00:00Z"},)"
                R"({"id":"gid://shopify/Customer/2","displayName":"Bob"}]}}})"});
    EXPECT_EQ(failureOf(api->getCustomers()),
        "Cannot read the online store's customer gid://shopify/Customer/2: it has no readable \"createdAt\" time");

    store.inject({.kind = Fault::Kind::Body, .match = "GetCustomers", .body = R"({"data":{"customers":null}})"});
    EXPECT_EQ(failureOf(api->getCustomers()), "Unexpected response from Shopify: the customer list is missing from the answer");

    // A further page is announced, but there is no cursor to ask for it with. Asking again with a
    // null cursor would start from the first page once more, so the paging stops with an error.
    store.inject({.kind = Fault::Kind::Body, .match = "GetCustomers",
        .body = R"({"data":{"customers":{"pageInfo":{"hasNextPage":true,"endCursor":null},"nodes":[]}}})"});
    EXPECT_EQ(failureOf(api->getCustomers()),
        "The customer list does not end: the store announced a further page without a new cursor");
}

TEST_F(CustomersFixture, ACustomerIsCreatedFromOnlyTheFieldsGivenWithoutAnIdempotencyKey)
{
    const ShopifyCustomer byEmail = await(api->createCustomer({.email = "ann@example.com"}));
    EXPECT_EQ(lastVariables("CreateCustomer"), (QJsonObject{{"input", QJsonObject{{"email", "ann@example.com"}}}}));
    EXPECT_EQ(byEmail.displayName, "ann@example.com");
    EXPECT_EQ(byEmail.email, "ann@example.com");
    EXPECT_FALSE(byEmail.id.isEmpty());
    EXPECT_TRUE(byEmail.createdAt.isValid());
    EXPECT_FALSE(lastDocument("CreateCustomer").contains("@idempotent"));

    const ShopifyCustomer full =
        await(api->createCustomer({.firstName = "Bob", .lastName = "Hart", .email = "bob@example.com", .phone = "07700 900456"}));
    EXPECT_EQ(lastVariables("CreateCustomer").value("input").toObject(),
        (QJsonObject{{"firstName", "Bob"}, {"lastName", "Hart"}, {"email", "bob@example.com"}, {"phone", "07700 900456"}}));
    EXPECT_EQ(full.displayName, "Bob Hart");
    // The phone goes out as typed; the store turns it into international form, and the result
    // carries the store's version.
    EXPECT_EQ(full.phone, "+447700900456");
    EXPECT_EQ(store.customers().size(), 2);
}

TEST_F(CustomersFixture, ARefusedOrEmptyCreationSaysWhy)
{
    addNamed("Ann", "Lee", "ann@example.com");
    // The email differs from the stored one in letter case alone and still counts as taken. One
    // refusal may hold several messages, joined with "; ".
    const QString taken = failureOf(api->createCustomer({.firstName = "Ann", .email = "ANN@example.com", .phone = "call me"}));
    EXPECT_EQ(taken, "Could not create customer: Phone is invalid; Email has already been taken");
    EXPECT_EQ(store.customers().size(), 1);

    store.inject({.kind = Fault::Kind::Body, .match = "CreateCustomer",
        .body = R"({"data":{"customerCreate":{"customer":null,"userErrors":[]}}})"});
    EXPECT_EQ(failureOf(api->createCustomer({.lastName = "Hart"})), "Customer was not created.");
    store.inject({.kind = Fault::Kind::Body, .match = "CreateCustomer", .body = R"({"data":{}})"});
    try {
        await(api->createCustomer({.lastName = "Hart"}));
        ADD_FAILURE() << "expected a failure";
    } catch (const ShopifyException& e) {
        EXPECT_EQ(e.message(), "Unexpected response from Shopify: no customerCreate in the answer");
    }
}

TEST_F(CustomersFixture, DeletingFailsWithThePlainMessagesOfTheStore)
{
    const QString ann = addNamed("Ann", "Lee");
    const QString bob = addNamed("Bob", "Hart");
    // Set before Ann is deleted, while Bob is still at index 1.
    store.customers()[1].numberOfOrders = 2;

    await(api->deleteCustomer(ann));
    EXPECT_EQ(lastVariables("DeleteCustomer"), (QJsonObject{{"input", QJsonObject{{"id", ann}}}}));
    EXPECT_FALSE(lastDocument("DeleteCustomer").contains("@idempotent")) << "customerDelete documents no idempotency";
    ASSERT_EQ(store.customers().size(), 1);

    // Returns the message of a plain Error, or empty text if nothing was thrown. The
    // ShopifyException handler stands first because the first matching handler wins: if deletion
    // lets one out, the test is marked as failed and its message is not returned for comparison.
    const auto plainFailure = [&](QCoro::Task<> task) -> QString {
        try {
            await(std::move(task));
        } catch (const ShopifyException& e) {
            ADD_FAILURE() << "a store exception: " << e.message().toStdString();
        } catch (const Error& e) {
            return e.message();
        }
        return {};
    };
    EXPECT_EQ(plainFailure(api->deleteCustomer(bob)), "Customer can’t be deleted because they have orders");
    store.inject({.kind = Fault::Kind::Body,
        .match = "DeleteCustomer",
        .body = R"({"data":{"customerDelete":{"deletedCustomerId":null,"userErrors":[{"message":"A"},{"message":"B"}]}}})"});
    // Deletion joins the messages with a comma and adds no prefix, where creation uses a semicolon
    // after one.
    EXPECT_EQ(plainFailure(api->deleteCustomer(bob)), "A, B");
    store.inject({.kind = Fault::Kind::Body, .match = "DeleteCustomer", .body = R"({"data":{}})"});
    EXPECT_EQ(plainFailure(api->deleteCustomer(bob)), "Unexpected response from Shopify");
    EXPECT_EQ(store.customers().size(), 1);
}

TEST_F(CustomersFixture, TheCustomerListFollowsTheClientAndLoadsAgainWhenInvalidated)
{
    addNamed("Ann", "Lee");
    // A null client stands for no connection: the list is then empty data, not an error, and no
    // request is made.
    state::ProviderContainer offline({state::overrideWithValue(shopifyClientProvider, std::shared_ptr<ShopifyClient>())});
    ASSERT_TRUE(processUntil([&] { return offline.read(customersProvider).isData(); }));
    EXPECT_TRUE(offline.read(customersProvider).valueOrNull()->isEmpty());
    EXPECT_TRUE(store.operations().isEmpty());

    state::ProviderContainer connected({state::overrideWithValue(shopifyClientProvider, client)});
    ASSERT_TRUE(processUntil([&] { return connected.read(customersProvider).isData(); }));
    EXPECT_EQ(connected.read(customersProvider).valueOrNull()->size(), 1);
    addNamed("Bob", "Hart");
    connected.invalidate(customersProvider);
    // isData alone could be met by the earlier list of one, so the wait also asks for the new
    // size.
    ASSERT_TRUE(processUntil([&] {
        const auto value = connected.read(customersProvider);
        return value.isData() && value.valueOrNull()->size() == 2;
    }));

    store.inject({.kind = Fault::Kind::HttpStatus, .match = "GetCustomers", .status = 500});
    connected.invalidate(customersProvider);
    ASSERT_TRUE(processUntil([&] { return connected.read(customersProvider).hasError(); }));
    // After a failed reload the state holds the error and the old list at once, so a reader can
    // show both.
    EXPECT_EQ(connected.read(customersProvider).valueOrNull()->size(), 2) << "the previous list is kept";
}
