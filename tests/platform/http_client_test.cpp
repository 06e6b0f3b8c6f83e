#include "fakes/raw_http_server.h"
#include "platform/http_client.h"
#include "support/wait.h"

#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace ravelin::platform;
using ravelin::fakes::RawHttpServer;
using ravelin::fakes::ScriptedReply;
using ravelin::test::await;

namespace {

HttpResponse call(RawHttpServer& server, HttpRequest request)
{
    QNetworkAccessManager network;
    HttpClient client(network);
    request.url = server.baseUrl().resolved(request.url);
    return await(client.send(std::move(request)));
}

TEST(HttpClient, SendsJsonAndReturnsEveryStatusAsAResponse)
{
    RawHttpServer server([](const auto& r) {
        if (r.path() == "/bad")
            return ScriptedReply::json(400, R"({"error":{"message":"EMAIL_EXISTS"}})");
        return ScriptedReply::json(r.path() == "/missing" ? 404 : 200, R"({"ok":true})");
    });
    HttpRequest request = HttpClient::jsonRequest("POST", QUrl("/things?x=1"), QJsonDocument(QJsonObject{{"a", 1}}));
    request.headers.append(qMakePair(QByteArray("X-Test"), QByteArray("yes")));
    const HttpResponse ok = call(server, request);
    EXPECT_EQ(ok.status, 200);
    EXPECT_TRUE(ok.json().object().value("ok").toBool());
    EXPECT_EQ(ok.header("content-type"), "application/json");
    ASSERT_EQ(server.received().size(), 1);
    EXPECT_EQ(server.received()[0].method, "POST");
    EXPECT_EQ(server.received()[0].target, "/things?x=1");
    EXPECT_EQ(server.received()[0].body, R"({"a":1})");
    EXPECT_EQ(server.received()[0].header("x-test"), "yes");

    HttpRequest missing;
    missing.url = QUrl("/missing");
    EXPECT_EQ(call(server, missing).status, 404);

    // Qt reports an answer 400 as a protocol error; it is still an answer.
    HttpRequest bad;
    bad.url = QUrl("/bad");
    const HttpResponse refused = call(server, bad);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body, R"({"error":{"message":"EMAIL_EXISTS"}})");
}

TEST(HttpClient, MalformedJsonBodyFailsWithAReadableMessage)
{
    RawHttpServer server([](const auto&) { return ScriptedReply::json(200, "{not json"); });
    HttpRequest request;
    request.url = QUrl("/");
    const HttpResponse response = call(server, request);
    try {
        response.json();
        FAIL() << "expected a failure";
    } catch (const ravelin::Error& e) {
        EXPECT_TRUE(e.message().startsWith("The server's answer is not valid JSON"));
    }
}

struct TransportCase {
    const char* name;
    ScriptedReply reply;
    int idleMs;
    int totalMs;
    TransportError::Kind kind;
    const char* messageStart;
};

TEST(HttpClient, TransportFailuresAreErrorsNotResponses)
{
    ScriptedReply silent;
    silent.silent = true;
    ScriptedReply dropped = ScriptedReply::json(200, QByteArray(4000, 'x'));
    dropped.dropAfterHeaders = true;
    ScriptedReply slow = ScriptedReply::json(200, "{}");
    slow.delayMs = 2000;
    const TransportCase cases[] = {
        {"idle time-out", silent, 300, 5000, TransportError::Kind::Timeout, "127.0.0.1 did not respond within"},
        {"total time-out", slow, 5000, 400, TransportError::Kind::Timeout, "127.0.0.1 did not respond within 0"},
        {"connection dropped part-way", dropped, 5000, 5000, TransportError::Kind::Network, "Could not reach 127.0.0.1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawHttpServer server([&](const auto&) { return c.reply; });
        HttpRequest request;
        request.url = QUrl("/");
        request.idleTimeoutMs = c.idleMs;
        request.totalTimeoutMs = c.totalMs;
        try {
            call(server, request);
            ADD_FAILURE() << "expected a transport failure";
        } catch (const TransportError& e) {
            EXPECT_EQ(e.kind(), c.kind);
            EXPECT_TRUE(e.message().startsWith(c.messageStart)) << e.message().toStdString();
        }
    }
}

TEST(HttpClient, RefusedConnectionNamesTheHost)
{
    quint16 port = 0;
    {
        RawHttpServer server([](const auto&) { return ScriptedReply{}; });
        port = server.port();
    }
    QNetworkAccessManager network;
    HttpClient client(network);
    HttpRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    EXPECT_THROW(await(client.send(request)), TransportError);
}

} // namespace
