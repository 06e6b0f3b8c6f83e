/*
 * Runs HttpsCloudFunctions against a local HTTP server whose handler plays the deployed functions.
 * A call first asks the token source for an ID token, sends the request with it, and after a 401
 * answer asks for a renewed token and sends again. Other failures reach the caller as a
 * ravelin::Error whose message the tests compare. Counting renewals and looking at the requests
 * received shows what happened on the way.
 */
#include "support/cloud/cloud_test_support.h"
#include "fakes/raw_http_server.h"
#include "platform/cloud/https_cloud_functions.h"
#include "support/wait.h"

#include <QJsonDocument>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace ravelin;
using namespace ravelin::platform;
using namespace ravelin::test;
using ravelin::fakes::RawHttpServer;
using ravelin::fakes::ReceivedRequest;
using ravelin::fakes::ScriptedReply;
using namespace Qt::StringLiterals;

namespace {

// Tokens "t1", "t2", … from a session of which `refreshes` counts the renewals.
IdTokenSource numberedTokens(int* refreshes)
{
    // The counter starts at 0, which gives "t1"; one renewal makes it 1 and gives "t2". The inner
    // lambda is the coroutine and takes the token as a parameter, so the text lives in the
    // coroutine's frame. A capture would die with the temporary lambda at the end of the return
    // statement.
    return [refreshes](bool refresh) -> QCoro::Task<QString> {
        if (refresh)
            ++*refreshes;
        return [](QString token) -> QCoro::Task<QString> { co_return token; }(u"t%1"_s.arg(*refreshes + 1));
    };
}

} // namespace

TEST(HttpsCloudFunctions, CallsCarryTheTokenAndJsonAndGiveTheAnswer)
{
    // Refuses all tokens but the first, so a call that succeeds without a renewal must have sent
    // "t1".
    RawHttpServer server([](const ReceivedRequest& r) {
        if (r.header("Authorization") != "Bearer t1")
            return ScriptedReply::json(401, R"({"error":"Unauthenticated"})");
        if (r.path() == u"/stripeListPayouts")
            return ScriptedReply::json(200, R"({"payouts":[]})");
        return ScriptedReply::json(200, R"({"status":"succeeded","cardLast4":"4242"})");
    });
    int refreshes = 0;
    HttpsCloudFunctions functions(server.baseUrl().toString(), testNetwork(), numberedTokens(&refreshes));

    FunctionCall retrieve{u"stripeRetrievePaymentIntent"_s};
    retrieve.body = QJsonObject{{u"paymentIntentId"_s, u"pi_1"_s}};
    retrieve.extraHeaders = {{"X-Stripe-Mode", "test"}};
    retrieve.timeoutMs = 20'000;
    const QJsonObject answer = await(functions.call(retrieve));
    EXPECT_EQ(answer.value(u"cardLast4"_s).toString(), u"4242"_s);
    const ReceivedRequest& sent = server.received().last();
    // No method was set on the call, so this also checks that POST is the default.
    EXPECT_EQ(sent.method, "POST");
    EXPECT_EQ(sent.path(), u"/stripeRetrievePaymentIntent"_s);
    EXPECT_EQ(sent.header("Content-Type"), "application/json");
    EXPECT_EQ(sent.header("X-Stripe-Mode"), "test");
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), retrieve.body);

    FunctionCall payouts{u"stripeListPayouts"_s, "GET"};
    payouts.query.addQueryItem(u"limit"_s, u"100"_s);
    EXPECT_TRUE(await(functions.call(payouts)).contains(u"payouts"_s));
    EXPECT_EQ(server.received().last().method, "GET");
    EXPECT_EQ(QUrlQuery(server.received().last().url()).queryItemValue(u"limit"_s), u"100"_s);
    EXPECT_EQ(refreshes, 0);
}

TEST(HttpsCloudFunctions, ARefusedTokenIsRenewedOnceAndFailuresSayWhatAndWhy)
{
    // Accepts only the renewed token. The first call is refused with "t1", renews and succeeds
    // with "t2"; the second call gets "t2" at once, as the counter stays at 1.
    RawHttpServer server([](const ReceivedRequest& r) {
        if (r.header("Authorization") != "Bearer t2")
            return ScriptedReply::json(401, R"({"error":{"message":"Token expired","status":"UNAUTHENTICATED"}})");
        if (r.path() == u"/checkVatNumber")
            return ScriptedReply::json(500, R"({"error":{"message":"NOT_CONFIGURED: no HMRC credentials"}})");
        return ScriptedReply::json(200, R"({"outcome":"valid"})");
    });
    int refreshes = 0;
    HttpsCloudFunctions functions(server.baseUrl().toString(), testNetwork(), numberedTokens(&refreshes));

    EXPECT_EQ(await(functions.call(FunctionCall{u"lookupCompany"_s})).value(u"outcome"_s).toString(), u"valid"_s);
    EXPECT_EQ(refreshes, 1);
    try {
        await(functions.call(FunctionCall{u"checkVatNumber"_s}));
        ADD_FAILURE() << "the call succeeded";
    } catch (const ravelin::Error& e) {
        // The message joins the function's name, the HTTP status and the text found inside the
        // nested "error" object.
        EXPECT_EQ(e.message(), u"checkVatNumber failed (HTTP 500): NOT_CONFIGURED: no HMRC credentials"_s);
    }

    // From here the server takes requests and sends no answer, so only the call's own 500 ms limit
    // can end the wait.
    ScriptedReply silent;
    silent.silent = true;
    server.setHandler([silent](const ReceivedRequest&) { return silent; });
    FunctionCall slow{u"sendEmailNow"_s};
    slow.timeoutMs = 500;
    try {
        await(functions.call(slow));
        ADD_FAILURE() << "the call succeeded";
    } catch (const ravelin::Error& e) {
        // Only the start is compared, as the text goes on after "within".
        EXPECT_TRUE(e.message().startsWith(u"sendEmailNow: 127.0.0.1 did not respond within"_s)) << e.what();
    }
}

TEST(HttpsCloudFunctions, WithoutASignedInAccountTheCallFailsWithItsOwnWords)
{
    RawHttpServer server([](const ReceivedRequest&) { return ScriptedReply::json(200, "{}"); });
    HttpsCloudFunctions functions(server.baseUrl().toString(), testNetwork(), signedOut());
    // Two different wordings show that the message comes from the call and is not a fixed text.
    for (const QString& words : {u"Not authenticated"_s, u"Not signed in."_s}) {
        FunctionCall call{u"sendEmailNow"_s};
        call.notSignedInMessage = words;
        try {
            await(functions.call(call));
            ADD_FAILURE() << "the call was made";
        } catch (const ravelin::Error& e) {
            EXPECT_EQ(e.message(), words);
        }
    }
    // The calls must fail before any request leaves.
    EXPECT_TRUE(server.received().isEmpty());
}
