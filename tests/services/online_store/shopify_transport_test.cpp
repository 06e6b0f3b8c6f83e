/*
 * Exercises the Shopify client's handling of requests and answers: throttle waits, retries, error
 * messages, headers, REST statuses, address checks and the outcome of writes. The fixture's fake
 * store answers the requests, keeps a log of them and serves injected faults, while pauses are
 * recorded in a list the tests compare. Tests that loop over rows clear the log wherever they
 * count sends, since the counts run from the last clearing. The exception type matters as much as
 * the message, because it separates a refusal by the store from a transport failure and from a
 * write that may have been done.
 */
#include "platform/http_client.h"
#include "services/online_store/shopify_catalogue_api.h"
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/shopify_inventory_api.h"
#include "services/online_store/shopify_shop_api.h"
#include "services/online_store/store_outcome_unknown.h"

#include <QRegularExpression>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using Fault = FakeShopifyStore::Fault;

namespace {

// The operation name is what the tests count in the store's log, so it has to stay in step with
// the "Probe" strings below.
const QString kProbe = QStringLiteral("query Probe { shop { name } }");

// An undefined cost leaves its key out of the reply, while a null one is still inserted as JSON
// null. The available points and the restore rate are inserted whatever they are.
QJsonObject replyWithCost(QJsonValue requested, QJsonValue actual, QJsonValue available, QJsonValue rate)
{
    QJsonObject cost;
    if (!requested.isUndefined())
        cost.insert("requestedQueryCost", requested);
    if (!actual.isUndefined())
        cost.insert("actualQueryCost", actual);
    cost.insert("throttleStatus", QJsonObject{{"currentlyAvailable", available}, {"restoreRate", rate}});
    return QJsonObject{{"data", QJsonObject()}, {"extensions", QJsonObject{{"cost", cost}}}};
}

Fault throttled(int times)
{
    Fault f;
    f.kind = Fault::Kind::Throttled;
    f.times = times;
    return f;
}

// All three APIs share the fixture's client, so their requests reach the same store and log.
struct ShopifyTransportTest : ravelin::test::ShopifyFixture {
    ShopifyShopApi shop{client};
    ShopifyInventoryApi inventory{client};
    ShopifyCatalogueApi catalogue{client};
};

TEST(ShopifyThrottle, WaitKeepsOneAndAHalfQueriesInTheBudget)
{
    // A default-constructed QJsonValue is null, not undefined, so rows that use it carry the key
    // with a null value, and that has to count as no figure.
    const QJsonValue none;
    struct Row {
        const char* name;
        QJsonObject reply;
        qint64 waitMs;
    };
    // The wait is the time to restore what is lacking up to 1.5 times the cost. With cost 100, 100
    // available and rate 50, 150 - 100 = 50 points are lacking, which takes 1000 ms. The requested
    // cost is used first, then the actual one, then 50: 75 - 10 = 65 points at 50 a second give
    // 1300 ms. A rate of zero or less gives no wait, since dividing by it would make no sense.
    const Row rows[] = {
        {"no extensions", QJsonObject{{"data", QJsonObject()}}, 0},
        {"restore rate 0", replyWithCost(100, none, 10, 0), 0},
        {"no restore rate", replyWithCost(100, none, 10, none), 0},
        {"100 available, cost 100, rate 50", replyWithCost(100, none, 100, 50), 1000},
        {"150 available is enough", replyWithCost(100, none, 150, 50), 0},
        {"actual cost without a requested one", replyWithCost(none, 100, 10, 50), 2800},
        {"neither cost counts as 50", replyWithCost(none, none, 10, 50), 1300},
        {"a partial second rounds up", replyWithCost(10, none, 0, 7), 2143},
        // Figures no store sends: the wait is held at a minute, NaN waits nothing.
        {"cost 1e300", replyWithCost(1e300, none, 10, 50), 60'000},
        {"cost -1e300", replyWithCost(-1e300, none, 10, 50), 0},
        {"cost NaN", replyWithCost(qQNaN(), none, 10, 50), 0},
        {"1e300 available", replyWithCost(100, none, 1e300, 50), 0},
        {"-1e300 available", replyWithCost(100, none, -1e300, 50), 60'000},
        {"NaN available", replyWithCost(100, none, qQNaN(), 50), 0},
        {"rate 1e300", replyWithCost(100, none, 10, 1e300), 1},
        {"rate 1e-300", replyWithCost(100, none, 10, 1e-300), 60'000},
        {"rate -1e300", replyWithCost(100, none, 10, -1e300), 0},
        {"rate NaN", replyWithCost(100, none, 10, qQNaN()), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ShopifyClient::throttleWaitMs(row.reply), row.waitMs);
    }
}

TEST_F(ShopifyTransportTest, RespectThrottleWaitsOnTheStoresReportedBudget)
{
    // A budget of 20 points restored at 10 a second, so that one probe leaves plenty.
    store.setBudget(20, 10);
    const QJsonObject reply = await(client->graphqlRaw(kProbe));
    // The probe asks for 1 point: 19 left, 1.5 needed, no wait.
    await(client->respectThrottle(reply));
    EXPECT_TRUE(sleeps.empty());
    // 1.5 times 30 is 45 points, none are available, and 10 come back each second: 4.5 seconds.
    // The next reply would need far longer and is held at a minute.
    await(client->respectThrottle(replyWithCost(30, QJsonValue(), 0, 10)));
    await(client->respectThrottle(replyWithCost(1e300, QJsonValue(), 0, 10)));
    EXPECT_EQ(sleptMs(), (std::vector<qint64>{4500, 60'000}));
}

TEST_F(ShopifyTransportTest, ThrottledRequestsAreRetriedAfterGrowingPauses)
{
    struct Row {
        const char* name;
        bool raw;
        int throttledTimes;
        std::vector<qint64> pauses;
        bool succeeds;
    };
    // Both helpers send at most four times and double the pause each time; the raw one starts at 2
    // seconds, the other at 1. Three throttled replies therefore still end in success, while a
    // fourth is raised without another pause.
    const Row rows[] = {
        {"1-2-4 s, fourth send succeeds", false, 3, {1000, 2000, 4000}, true},
        {"1-2-4 s, fourth throttled reply is raised", false, 4, {1000, 2000, 4000}, false},
        {"2-4-8 s, fourth send succeeds", true, 3, {2000, 4000, 8000}, true},
        {"2-4-8 s, fourth throttled reply is raised", true, 5, {2000, 4000, 8000}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pauses and the count of sends are compared as totals, so nothing from the previous
        // row may remain.
        store.clearLog();
        sleeps.clear();
        store.inject(throttled(row.throttledTimes));
        auto task = row.raw ? client->graphqlRawWithRetry(kProbe, {}) : client->graphqlWithThrottleRetry(kProbe, {});
        if (row.succeeds)
            EXPECT_NO_THROW(await(std::move(task)));
        else
            EXPECT_EQ(failureOf(std::move(task)), "Throttled");
        EXPECT_EQ(sleptMs(), row.pauses);
        EXPECT_EQ(count("Probe"), 4);
        // A throttled reply left over from a row that ran out of retries.
        store.clearLog();
        // Five throttled replies less four sends leave one. This extra read uses it up, so that it
        // cannot reach a request it was not meant for.
        if (!row.succeeds && row.throttledTimes > 4) {
            EXPECT_EQ(failureOf(client->graphqlRaw(kProbe)), "Throttled");
        }
    }
}

TEST_F(ShopifyTransportTest, OtherFailuresAreRaisedAtOnceWithoutRetry)
{
    // Only the store's throttled reply earns a retry. A GraphQL error of another kind and even an
    // HTTP 429 are raised after one send, hence two probes in all and no pause.
    Fault internal;
    internal.kind = Fault::Kind::GraphqlErrors;
    internal.messages = {"Internal error. Looks like something went wrong on our end."};
    store.inject(internal);
    EXPECT_EQ(failureOf(client->graphqlWithThrottleRetry(kProbe, {})),
        "Internal error. Looks like something went wrong on our end.");
    Fault tooMany;
    tooMany.status = 429;
    store.inject(tooMany);
    EXPECT_EQ(failureOf(client->graphqlRawWithRetry(kProbe, {})), "HTTP 429");
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(count("Probe"), 2);
}

TEST_F(ShopifyTransportTest, ErrorsAndStatusesMapToTheirMessages)
{
    struct Row {
        const char* name;
        Fault fault;
        QString message;
    };
    // An answer with both data and errors counts as failed, so a caller never gets a partial
    // result. The messages are joined with a comma.
    Fault withData;
    withData.kind = Fault::Kind::GraphqlErrors;
    withData.messages = {"Field is deprecated", "Access denied"};
    withData.withData = true;
    // No messages are given, so the list of errors is present but empty. Its presence alone makes
    // the call fail.
    Fault empty;
    empty.kind = Fault::Kind::GraphqlErrors;
    Fault badGateway;
    badGateway.status = 502;
    Fault badRequest;
    badRequest.status = 400;
    const Row rows[] = {
        {"errors beside data still fail, messages joined", withData, "Field is deprecated, Access denied"},
        {"an empty errors list fails with an empty message", empty, ""},
        {"another status gives its code", badGateway, "HTTP 502"},
        {"400 is a status too, not a transport failure", badRequest, "HTTP 400"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.inject(row.fault);
        try {
            await(client->graphql(kProbe));
            ADD_FAILURE() << "expected a failure";
        } catch (const ShopifyException& e) {
            EXPECT_EQ(e.message(), row.message);
            // The message is the bare text from the store or status, while text() puts the
            // exception's name in front.
            EXPECT_EQ(e.text(), "ShopifyException: " + row.message);
        }
    }
    // The store now expects another token than the client holds, so from here on its requests are
    // turned away. GraphQL and REST give the same message.
    store.setAccessToken("another-token");
    EXPECT_EQ(failureOf(shop.testConnection()), "Unauthorised. Check your API access token.");
    EXPECT_EQ(failureOf(client->restGet("/shopify_payments/payouts.json")), "Unauthorised. Check your API access token.");
}

TEST_F(ShopifyTransportTest, RequestCarriesTheTokenAndTheDocumentWithVariables)
{
    await(client->graphql(kProbe, QJsonObject{{"x", 1}}));
    await(client->graphql(kProbe));
    const auto& received = store.received();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0].target, "/admin/api/2026-04/graphql.json");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(received[0].header("X-Shopify-Access-Token"), store.accessToken().toUtf8());
    const QJsonObject first = QJsonDocument::fromJson(received[0].body).object();
    EXPECT_EQ(first.value("query").toString(), kProbe);
    EXPECT_EQ(first.value("variables").toObject().value("x").toInt(), 1);
    // Without variables the key is left out altogether, not sent as null or as an empty object.
    EXPECT_FALSE(QJsonDocument::fromJson(received[1].body).object().contains("variables"));
}

TEST_F(ShopifyTransportTest, FailuresWithoutAnAnswerAreTransportErrors)
{
    Fault drop;
    drop.kind = Fault::Kind::Drop;
    store.inject(drop);
    EXPECT_THROW(await(client->graphql(kProbe)), platform::TransportError);

    Fault slow;
    slow.kind = Fault::Kind::Slow;
    // The answer takes 3000 ms, far beyond the 500 given to the impatient client, so the time-out
    // is certain to come first.
    slow.delayMs = 3000;
    store.inject(slow);
    auto impatient = makeClient(60'000, 500);
    try {
        await(impatient->graphql(kProbe));
        ADD_FAILURE() << "expected a time-out";
    } catch (const platform::TransportError& e) {
        EXPECT_EQ(e.kind(), platform::TransportError::Kind::Timeout);
    }

    // The answer does arrive but is not JSON, which is neither a refusal by the store nor a
    // transport failure. The ShopifyException handler stands first so that a failure of that type
    // is reported instead of being accepted as a general Error.
    Fault malformed;
    malformed.kind = Fault::Kind::Malformed;
    store.inject(malformed);
    try {
        await(client->graphql(kProbe));
        ADD_FAILURE() << "expected a failure";
    } catch (const ShopifyException&) {
        ADD_FAILURE() << "an unreadable answer is not a store-side failure";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith("The server's answer is not valid JSON"));
    }
}

TEST_F(ShopifyTransportTest, RestReadsMapStatuses)
{
    const QString path = "/shopify_payments/payouts.json";
    const QJsonObject ok = await(client->restGet(path, {{"limit", "250"}}));
    EXPECT_TRUE(ok.value("payouts").isArray());
    EXPECT_EQ(store.received().last().target, "/admin/api/2026-04/shopify_payments/payouts.json?limit=250");
    EXPECT_EQ(store.received().last().header("X-Shopify-Access-Token"), store.accessToken().toUtf8());

    Fault forbidden;
    forbidden.match = path;
    forbidden.status = 403;
    store.inject(forbidden);
    EXPECT_EQ(failureOf(client->restGet(path)),
        "Access denied (HTTP 403) for /shopify_payments/payouts.json.\n"
        "The API access token is missing a required scope.\n"
        "Go to your Shopify Partner Dashboard \u2192 App \u2192 Configuration \u2192 Admin API access scopes and add "
        "the missing permission.");
    // Copied to keep the same path match; only the status differs from the 403 case.
    Fault missing = forbidden;
    missing.status = 404;
    store.inject(missing);
    // A 404 becomes an empty object, which the payouts reads in turn treat as an empty list.
    EXPECT_TRUE(await(client->restGet(path)).isEmpty());
    Fault broken = forbidden;
    broken.status = 500;
    store.inject(broken);
    EXPECT_EQ(failureOf(client->restGet(path)), "HTTP 500");
}

TEST(ShopifyUserErrors, NonEmptyListsRaiseWithThePrefixAndJoinedMessages)
{
    const QJsonArray two{QJsonObject{{"field", QJsonArray{"a"}}, {"message", "First"}}, QJsonObject{{"message", "Second"}}};
    // A missing list and an empty one both mean that the write was accepted.
    EXPECT_NO_THROW(ShopifyClient::checkUserErrors(QJsonValue(), "Failed"));
    EXPECT_NO_THROW(ShopifyClient::checkUserErrors(QJsonArray(), "Failed"));
    struct Row {
        const char* prefix;
        const char* message;
    };
    // The separator is added only where the prefix lacks it: "Failed to save stock levels" gets ":
    // " before the messages, while "Transfer failed: " is used as it is. The messages themselves
    // are joined with a semicolon.
    for (const Row& row : {Row{"Failed to save stock levels", "Failed to save stock levels: First; Second"},
             Row{"Transfer failed: ", "Transfer failed: First; Second"}}) {
        try {
            ShopifyClient::checkUserErrors(two, row.prefix);
            ADD_FAILURE() << "expected a failure";
        } catch (const ShopifyException& e) {
            EXPECT_EQ(e.message(), row.message);
        }
    }
}

TEST(ShopifyAddresses, TheApplicationUsesHttpsToTheShopsOwnHost)
{
    ShopifyClient client("kestrel.myshopify.com", "token");
    EXPECT_EQ(client.endpoint().toEncoded(), "https://kestrel.myshopify.com/admin/api/2026-04/graphql.json");
    // The space in the value has to be percent-encoded, so "12 3" becomes "12%203" in the URL.
    EXPECT_EQ(client.restUrl("/shopify_payments/balance/transactions.json", {{"payout_id", "12 3"}}).toEncoded(),
        "https://kestrel.myshopify.com/admin/api/2026-04/shopify_payments/balance/transactions.json?payout_id=12%203");

    // A host that is not a shop's own never receives the token: nothing is sent.
    ShopifyShopApi elsewhere(std::make_shared<ShopifyClient>("kestrel.example.com", "token"));
    // The refusal comes from the client itself, so it must be a plain Error; a ShopifyException
    // would claim that the store had answered.
    try {
        ravelin::test::await(elsewhere.testConnection());
        ADD_FAILURE() << "expected a refusal";
    } catch (const ShopifyException&) {
        ADD_FAILURE() << "the refusal is not the store's";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "The store address \"kestrel.example.com\" is not a shop's own <name>.myshopify.com address");
    }
}

TEST_F(ShopifyTransportTest, EverySendOfAWriteCarriesAFreshKey)
{
    const QString a = store.addLocation("Shop");
    const QString b = store.addLocation("Bar");
    const QString itemId = store.variant(store.product(store.addProduct("Kestrel Gin")).variantIds[0]).itemId;
    // Both locations already stock the item, so the two calls below only set levels on it. The
    // activations come from the new product.
    store.stock(itemId, a, 5);
    store.stock(itemId, b, 5);
    await(inventory.setInventoryLevels({{itemId, a, 4}}));
    await(inventory.setInventoryLevels({{itemId, a, 3}}));
    await(catalogue.createProduct(std::nullopt, {a, b}, std::nullopt, "Gin", "DRAFT", "New Gin", std::nullopt, "Kestrel"));
    // Captures the 36 characters of the key, hexadecimal digits and hyphens, from the directive in
    // the document's text.
    static const QRegularExpression key("@idempotent\\(key: \"([0-9a-f-]{36})\"\\)");
    QStringList keys;
    for (const QJsonObject& body : store.graphqlBodies()) {
        // Documents without the directive, such as the product creation, do not match and are
        // passed over.
        const auto m = key.match(body.value("query").toString());
        if (m.hasMatch())
            keys.append(m.captured(1));
    }
    ASSERT_EQ(keys.size(), 4); // two sets, one activation per location
    // A set drops duplicates, so a size of 4 proves that no two writes shared a key, not even the
    // two level changes to the same item and location.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 4);
    EXPECT_FALSE(lastDocument("ProductCreate").contains("@idempotent"));
}

} // namespace

namespace {

// Two names matter here: the log counts sends by the operation name OpenDraft, while mutate and
// the store's late and hang-up hooks are given the field name draftOrderCreate.
const QString kWrite = QStringLiteral("mutation OpenDraft($input: DraftOrderInput!) { draftOrderCreate(input: $input) {"
                                      " draftOrder { id } userErrors { field message } } }");

} // namespace

// A write whose answer is not clear is an unknown outcome, sent once and never again
// underneath; the store's refusals, and failures before anything left, are not.
TEST_F(ShopifyTransportTest, AWriteWithoutAClearAnswerHasAnUnknownOutcome)
{
    const QJsonObject variables{{"input", QJsonObject{{"lineItems", QJsonArray{QJsonObject{
        {"title", "Corkage"}, {"quantity", 1}, {"originalUnitPrice", "5.00"}}}}}}};
    enum class Outcome { Done, Unknown, Refused, NotSent };
    struct Row {
        const char* name;
        // Run just before the row's own write, since arranging all the faults at once would let
        // one row use up another's.
        std::function<void()> arrange;
        Outcome outcome;
    };
    Fault unavailable;
    unavailable.status = 503;
    Fault internal;
    internal.kind = Fault::Kind::GraphqlErrors;
    internal.messages = {"Internal error. Looks like something went wrong on our end."};
    Fault malformed;
    malformed.kind = Fault::Kind::Malformed;
    Fault drop;
    drop.kind = Fault::Kind::Drop;
    Fault badRequest;
    badRequest.status = 400;
    Fault userErrors;
    userErrors.kind = Fault::Kind::UserErrors;
    userErrors.messages = {"Title can't be blank"};
    // The dividing line is whether the store clearly said no. A 400, a throttled reply or user
    // errors mean that nothing was done, so the write is refused. After a 503, an internal error
    // without data, a broken connection or an unreadable body the write may have taken effect, so
    // the outcome is unknown.
    const Row rows[] = {
        {"answered", [] {}, Outcome::Done},
        {"answered after the time-out", [&] { store.answerLate("draftOrderCreate", 1500); }, Outcome::Unknown},
        {"connection closed after it was done", [&] { store.hangUpAfter("draftOrderCreate"); }, Outcome::Unknown},
        {"connection closed half-way through the answer", [&] { store.inject(drop); }, Outcome::Unknown},
        {"503", [&] { store.inject(unavailable); }, Outcome::Unknown},
        {"an internal error and no data", [&] { store.inject(internal); }, Outcome::Unknown},
        {"an unreadable answer", [&] { store.inject(malformed); }, Outcome::Unknown},
        {"400", [&] { store.inject(badRequest); }, Outcome::Refused},
        {"throttled", [&] { store.inject(throttled(1)); }, Outcome::Refused},
        {"user errors", [&] { store.inject(userErrors); }, Outcome::Refused},
    };
    // With 300 ms of patience, the answers held back for 1500 ms here and in the last case arrive
    // too late.
    auto impatient = makeClient(60'000, 300);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        store.clearLog();
        row.arrange();
        // Stays Done unless one of the handlers below sets it; any other exception type escapes
        // and fails the test.
        Outcome outcome = Outcome::Done;
        try {
            await(impatient->mutate(kWrite, variables, "draftOrderCreate", "Failed to open"));
        } catch (const StoreOutcomeUnknown& e) {
            outcome = Outcome::Unknown;
            EXPECT_TRUE(e.message().startsWith("The online store write draftOrderCreate may have been done: "
                                               "no clear answer came back from the online store ("))
                << e.message().toStdString();
        } catch (const ShopifyException&) {
            outcome = Outcome::Refused;
        }
        EXPECT_EQ(outcome, row.outcome);
        // A second send could open a second draft order, so even the throttled row must neither
        // repeat the write nor pause for it.
        EXPECT_EQ(count("OpenDraft"), 1) << "never sent twice";
        EXPECT_TRUE(sleeps.empty());
    }

    // Nothing listens: the write cannot have left, and fails as the transport's error.
    ShopifyTransport closed;
    // The connection is refused before a byte of the request goes out, so the failure is certain
    // and must not be reported as an unknown outcome.
    closed.baseUrl = QUrl("http://127.0.0.1:1");
    ShopifyClient nowhere(store.domain(), store.accessToken(), ShopifyClient::kApiVersion, closed);
    try {
        await(nowhere.mutate(kWrite, variables, "draftOrderCreate", "Failed to open"));
        ADD_FAILURE() << "expected a failure";
    } catch (const StoreOutcomeUnknown&) {
        ADD_FAILURE() << "a refused connection sent nothing";
    } catch (const platform::TransportError& e) {
        EXPECT_FALSE(e.mayHaveArrived());
    }

    // A read that times out stays the transport's error.
    store.answerLate("Probe", 1500);
    try {
        await(impatient->graphql(kProbe));
        ADD_FAILURE() << "expected a time-out";
    } catch (const platform::TransportError& e) {
        EXPECT_EQ(e.kind(), platform::TransportError::Kind::Timeout);
        EXPECT_TRUE(e.mayHaveArrived());
    }
}
