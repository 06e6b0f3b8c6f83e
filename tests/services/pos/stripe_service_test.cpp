/*
 * Drives StripeService against a fake payments backend and checks both what it sends and how it
 * reads the answers. The fixture's service() joins the backend's address, a token source and short
 * time limits into a client; the tests await a fetch and then inspect the last request the backend
 * recorded. The static readers are tested on JSON alone, without a call. Failures come from
 * scripted replies or from token sources that stall or throw, and stripeFailureOf catches the
 * expected type.
 */
#include "fakes/fake_payments_backend.h"
#include "platform/auth/auth_service.h"
#include "platform/cloud/https_cloud_functions.h"
#include "platform/cloud_functions/embedded_cloud_functions.h"
#include "services/pos/stripe_service.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QTimer>
#include <QUrlQuery>

#include <qcoro/qcorosignal.h>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::test;
using namespace std::chrono_literals;
using fakes::FakePaymentsBackend;
using fakes::ScriptedReply;
using Mode = FakePaymentsBackend::Mode;

namespace {

platform::IdTokenSource tokenOf(QString token)
{
    // A QCoro task starts running at once, so the captured token is read while the lambda is still
    // alive. A co_await placed before the co_return would make the read depend on how long the
    // caller keeps the lambda.
    return [token](bool) -> QCoro::Task<QString> { co_return token; };
}

// The sign-in side never gives a token: it waits on a timer that is never started.
platform::IdTokenSource neverAToken()
{
    return [](bool) -> QCoro::Task<QString> {
        QTimer never;
        co_await qCoro(&never, &QTimer::timeout);
        co_return QString();
    };
}

platform::IdTokenSource nobodySignedIn()
{
    return [](bool) -> QCoro::Task<QString> {
        throw platform::AuthError(platform::AuthError::Code::NotSignedIn, QStringLiteral("Not signed in."));
        // Never reached, but the co_return makes this lambda a coroutine: the error is stored in
        // the task and comes out at the await, not out of the call itself.
        co_return QString();
    };
}

struct StripeServiceTest : ::testing::Test {
    FakePaymentsBackend backend;
    StripeTimeLimits limits{300ms, 800ms, 800ms};

    StripeService service(bool testMode, platform::IdTokenSource tokens = tokenOf(QStringLiteral("id-1")))
    {
        // The functions layer has its own source, which always answers id-1, so the tokens
        // argument changes only what StripeService itself asks for.
        auto functions = std::make_shared<platform::HttpsCloudFunctions>(
            backend.baseUrl().toString(), testNetwork(), tokenOf(QStringLiteral("id-1")));
        return StripeService(testMode, {functions, std::move(tokens), limits});
    }

    // Text that does not parse becomes an empty object here instead of an error, so a slip in a
    // test's JSON shows up as missing keys.
    QJsonObject answer(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }
};

// Returns a copy of type Failure, so asking for a base type also accepts the types derived from
// it. Anything else derived from std::exception is reported and falls through to the throw, which
// is needed because there is no Failure to return; a fetch that succeeds ends there too.
template <typename Failure>
Failure stripeFailureOf(QCoro::Task<QList<StripePayout>> task)
{
    try {
        await(std::move(task));
    } catch (const Failure& e) {
        return e;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "another failure: " << e.what();
    }
    ADD_FAILURE() << "no failure";
    throw std::runtime_error("no failure");
}

} // namespace

TEST_F(StripeServiceTest, CallsCarryTheTokenTheDatesOnlyAndTheTestModeHeaderOnlyInTestMode)
{
    backend.requireToken(QStringLiteral("id-1"));
    // The two modes hold different amounts, so the pence show which one answered: 10.5 is read as
    // 1050, 1 as 100.
    backend.setPayouts(Mode::live, R"([{"amount": 10.5, "status": "paid", "date": "2025-03-03T09:00:00Z"}])");
    backend.setPayouts(Mode::test, R"([{"amount": 1, "status": "pending", "date": "2025-03-03T09:00:00Z"}])");
    backend.setDaily(Mode::live, R"({"2025-03-03": 12.5})");
    backend.setDaily(Mode::test, R"({"2025-03-03": 1})");
    // Both times lie close to midnight so that a shift to another time zone would show: 00:30 on 4
    // March moved back one hour would be sent as 3 March.
    const QDateTime from(QDate(2024, 3, 4), QTime(23, 59, 59));
    const QDateTime to(QDate(2025, 3, 4), QTime(0, 30));

    for (const bool testMode : {false, true}) {
        SCOPED_TRACE(testMode);
        const StripeService client = service(testMode);
        const QList<StripePayout> payouts = await(client.fetchPayouts());
        ASSERT_EQ(payouts.size(), 1);
        EXPECT_EQ(payouts[0].amountPence, testMode ? 100 : 1050);
        const fakes::ReceivedRequest listed = backend.received().last();
        EXPECT_EQ(listed.method, "GET");
        EXPECT_EQ(listed.target, "/stripeListPayouts?limit=100");
        EXPECT_EQ(listed.header("Authorization"), "Bearer id-1");
        EXPECT_EQ(listed.header("Content-Type"), "application/json");

        const StripeDailyTakings takings = await(client.fetchDailyTakings(from, to));
        EXPECT_EQ(takings.value(QDate(2025, 3, 3)), testMode ? 1.0 : 12.5);
        const fakes::ReceivedRequest fetched = backend.received().last();
        EXPECT_EQ(fetched.target, "/stripeDailyTakings?from=2024-03-04&to=2025-03-04");

        for (const auto& request : {listed, fetched}) {
            // Looks for the header's presence, not its value, so one sent empty in live mode would
            // fail too. Case is ignored because HTTP header names are case-insensitive.
            const bool sent = std::any_of(request.headers.begin(), request.headers.end(),
                [](const auto& header) { return header.first.compare("X-Stripe-Mode", Qt::CaseInsensitive) == 0; });
            EXPECT_EQ(sent, testMode);
            if (testMode) {
                EXPECT_EQ(request.header("X-Stripe-Mode"), "test");
            }
        }
    }
}

TEST_F(StripeServiceTest, PayoutsAreReadKeyByKey)
{
    const QDateTime now(QDate(2025, 3, 7), QTime(12, 0));
    struct Case {
        const char* json;
        QDateTime created;
        QDateTime arrival;
        qint64 pence;
        bool complete;
        StripePayoutStatus status;
    };
    const QDateTime march3 = QDateTime(QDate(2025, 3, 3), QTime(9, 0), Qt::UTC);
    const QDateTime march5 = QDateTime(QDate(2025, 3, 5), QTime(0, 0), Qt::UTC);
    // Dates that are missing or unreadable fall back, created to the now passed in and arrival to
    // created, so the second case expects 3 March for both. Amounts are rounded to whole pence:
    // 12.346 gives 1235. An absent or null breakdownComplete counts as true, and an unlisted
    // status such as reversed as unknown.
    const Case cases[] = {
        {R"({"id":"po_1","date":"2025-03-03T09:00:00Z","arrivalDate":"2025-03-05T00:00:00Z","amount":12.346,
             "gross":13,"refunds":0,"fees":0.65,"breakdownComplete":false,"status":"in_transit","currency":"gbp",
             "description":"STRIPE PAYOUT"})",
            march3, march5, 1235, false, StripePayoutStatus::inTransit},
        {R"({"date":"2025-03-03T09:00:00Z","status":"paid"})", march3, march3, 0, true, StripePayoutStatus::paid},
        {R"({"amount":null,"breakdownComplete":null,"status":null,"id":null})", now, now, 0, true,
            StripePayoutStatus::unknown},
        {R"({"date":"not a date","arrivalDate":7,"amount":-0.05,"status":"reversed"})", now, now, -5, true,
            StripePayoutStatus::unknown},
        {R"({"status":"canceled"})", now, now, 0, true, StripePayoutStatus::canceled},
        {R"({"status":"failed"})", now, now, 0, true, StripePayoutStatus::failed},
        {R"({"status":"pending"})", now, now, 0, true, StripePayoutStatus::pending},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const QList<StripePayout> read
            = StripeService::readPayouts(answer(QByteArray("{\"payouts\":[") + c.json + "]}"), now);
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].created, c.created);
        EXPECT_EQ(read[0].arrival, c.arrival);
        EXPECT_EQ(read[0].amountPence, c.pence);
        EXPECT_EQ(read[0].breakdownComplete, c.complete);
        EXPECT_EQ(read[0].status, c.status);
    }
    EXPECT_TRUE(StripeService::readPayouts(answer("{}"), now).isEmpty());
    EXPECT_TRUE(StripeService::readPayouts(answer(R"({"payouts":null})"), now).isEmpty());
}

TEST_F(StripeServiceTest, AValueOfTheWrongKindFailsTheWholeRead)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Unlike null, which takes a default in a payout, a value of another JSON kind must throw
    // here: the amount "12.00" is text, not a number. In the list with a 5 after a sound payout,
    // the sound one is not returned either.
    for (const char* json : {R"({"payouts":[{"amount":"12.00"}]})", R"({"payouts":[{"fees":"0.5"}]})",
             R"({"payouts":[{"status":3}]})", R"({"payouts":[{"id":12}]})", R"({"payouts":[{"currency":true}]})",
             R"({"payouts":[{"breakdownComplete":"yes"}]})", R"({"payouts":[{"status":"paid"}, 5]})",
             R"({"payouts":{"status":"paid"}})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(StripeService::readPayouts(answer(json), now), ServiceError);
    }
    for (const char* json : {R"({"daily":{"2025-03-03":"12.50"}})", R"({"daily":{"2025-03-03":null}})",
             R"({"daily":[1]})"}) {
        SCOPED_TRACE(json);
        EXPECT_THROW(StripeService::readDailyTakings(answer(json)), ServiceError);
    }
}

TEST_F(StripeServiceTest, TakingsKeysThatAreNotDatesAreSkippedAndAmountsKeepWholePence)
{
    // Only the date part of a key counts, so 2025-03-04T18:30:00 lands on 4 March, while total and
    // the thirteenth month are dropped without an error. 12.504 is rounded to 1250 pence and comes
    // back as 12.5.
    const StripeDailyTakings read = StripeService::readDailyTakings(
        answer(R"({"daily":{"2025-03-03":12.504,"total":99,"2025-03-04T18:30:00":0.1,"2025-13-01":5}})"));
    EXPECT_EQ(read, (StripeDailyTakings{{QDate(2025, 3, 3), 12.5}, {QDate(2025, 3, 4), 0.1}}));
    EXPECT_TRUE(StripeService::readDailyTakings(answer("{}")).isEmpty());
    EXPECT_TRUE(StripeService::readDailyTakings(answer(R"({"daily":null})")).isEmpty());
}

TEST_F(StripeServiceTest, EachFailureHasItsKind)
{
    backend.answerEveryCallWith(ScriptedReply::json(500, R"({"error":"Stripe is down"})"));
    const StripeServiceException refused = stripeFailureOf<StripeServiceException>(service(false).fetchPayouts());
    EXPECT_EQ(refused.message(), u"Stripe Cloud Function returned 500");
    EXPECT_EQ(refused.statusCode(), 500);
    EXPECT_EQ(refused.responseBody(), R"({"error":"Stripe is down"})");
    EXPECT_EQ(refused.toString(), u"StripeServiceException(500): Stripe Cloud Function returned 500");

    backend.answerEveryCallWith(std::nullopt);
    backend.requireToken(QStringLiteral("someone-else"));
    EXPECT_EQ(stripeFailureOf<StripeServiceException>(service(false).fetchPayouts()).statusCode(), 401);

    const StripeServiceException noToken = stripeFailureOf<StripeServiceException>(service(false, neverAToken()).fetchPayouts());
    EXPECT_EQ(noToken.message(), u"Timed out getting a sign-in token — check the internet connection and try again.");
    EXPECT_EQ(noToken.statusCode(), 0);
    EXPECT_TRUE(noToken.responseBody().isEmpty());

    EXPECT_EQ(stripeFailureOf<Error>(service(false, nobodySignedIn()).fetchPayouts()).message(), u"Not authenticated");

    // Pairs unconfigured functions with a source that never answers: the expected message can
    // appear only if the configuration is checked before the wait for a token, which would
    // otherwise time out first.
    StripeService embedded(false, {std::make_shared<platform::EmbeddedCloudFunctions>(), neverAToken(), limits});
    EXPECT_EQ(stripeFailureOf<Error>(embedded.fetchPayouts()).message(),
        u"Cloud functions are not configured on this installation.");

    // No answer in time, an answer that is not JSON and a dropped connection are the
    // functions layer's failures, never the backend's refusal.
    backend.answerEveryCallWith(ScriptedReply{.silent = true});
    const platform::FunctionCallError stalled = stripeFailureOf<platform::FunctionCallError>(service(false).fetchPayouts());
    EXPECT_EQ(stalled.kind(), platform::FunctionCallError::Kind::TimedOut);
    for (const ScriptedReply& reply : {ScriptedReply::json(200, "{\"payouts\": [1,"), ScriptedReply{.hangUp = true}}) {
        backend.answerEveryCallWith(reply);
        // The refusal is caught ahead of Error so that a StripeServiceException is reported
        // instead of ending in the empty handler, which accepts the other failures.
        try {
            await(service(false).fetchPayouts());
            ADD_FAILURE() << "no failure";
        } catch (const StripeServiceException& e) {
            ADD_FAILURE() << "a refusal: " << e.what();
        } catch (const Error&) {
        }
    }
}
