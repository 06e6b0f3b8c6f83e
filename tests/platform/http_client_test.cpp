#include "fakes/raw_http_server.h"
#include "platform/http_client.h"
#include "support/wait.h"

#include <QBuffer>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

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
        {"total time-out", slow, 5000, 400, TransportError::Kind::Timeout, "127.0.0.1 did not respond within 1 second"},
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

ScriptedReply redirectTo(const QByteArray& location)
{
    ScriptedReply reply;
    reply.status = 302;
    reply.headers = {{"Location", location}};
    return reply;
}

TEST(HttpClient, FollowsRedirectsOneRequestEach)
{
    RawHttpServer server([](const auto& r) {
        const int hop = r.path().mid(1).toInt();
        if (r.path() == "/slow") {
            ScriptedReply slow = redirectTo("/slow");
            slow.delayMs = 150;
            return slow;
        }
        if (hop < 3)
            return redirectTo("/" + QByteArray::number(hop + 1));
        return ScriptedReply::json(200, "{\"hop\":" + QByteArray::number(hop) + "}");
    });
    HttpRequest request = HttpClient::jsonRequest("POST", QUrl("/0"), QJsonDocument(QJsonObject{{"a", 1}}));
    const HttpResponse answer = call(server, request);
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"hop":3})");
    QList<QByteArray> sent;
    for (const auto& r : server.received())
        sent << r.method + " " + r.target;
    EXPECT_EQ(sent, (QList<QByteArray>{"POST /0", "GET /1", "GET /2", "GET /3"}));

    // The whole chain keeps within the call's total time-out; an endless one ends.
    HttpRequest endless;
    endless.url = QUrl("/slow");
    endless.totalTimeoutMs = 400;
    try {
        call(server, endless);
        ADD_FAILURE() << "expected a time-out";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::Timeout);
        EXPECT_EQ(e.message(), "127.0.0.1 did not respond within 1 second") << "a part of a second counts as one";
    }
    server.setHandler([](const auto&) { return redirectTo("/again"); });
    HttpRequest looping;
    looping.url = QUrl("/again");
    const qsizetype before = server.received().size();
    try {
        call(server, looping);
        ADD_FAILURE() << "expected too many redirects";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.message(), "Could not reach 127.0.0.1: Too many redirects");
    }
    EXPECT_EQ(server.received().size() - before, 51);

    // A download follows too, and writes only the last answer's body.
    server.setHandler([](const auto& r) {
        return r.path() == "/file" ? ScriptedReply::json(200, "contents") : redirectTo("/file");
    });
    QNetworkAccessManager network;
    HttpClient client(network);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    HttpRequest get;
    get.url = server.baseUrl().resolved(QUrl("/latest"));
    EXPECT_EQ(await(client.download(get, file, {})), 200);
    EXPECT_EQ(file.data(), "contents");
}

TEST(HttpClient, CredentialsGoOnlyToTheOriginTheyWereGivenFor)
{
    RawHttpServer elsewhere([](const auto&) { return ScriptedReply::json(200, "{}"); });
    RawHttpServer server([&](const auto& r) {
        if (r.path() == "/away")
            return redirectTo(elsewhere.baseUrl().resolved(QUrl("/landed")).toEncoded());
        return r.path() == "/here" ? redirectTo("/landed") : ScriptedReply::json(200, "{}");
    });
    for (const char* start : {"/here", "/away"}) {
        HttpRequest request;
        request.url = QUrl(start);
        request.headers = {{"X-Test", "yes"}};
        request.credentials = {{"Authorization", "Bearer t"}, {"x-api-key", "k"}};
        EXPECT_EQ(call(server, request).status, 200);
    }
    ASSERT_EQ(server.received().size(), 3);
    ASSERT_EQ(elsewhere.received().size(), 1);
    for (const auto& r : server.received()) {
        EXPECT_EQ(r.header("authorization"), "Bearer t") << r.target.constData();
        EXPECT_EQ(r.header("x-api-key"), "k") << r.target.constData();
    }
    const auto& landed = elsewhere.received()[0];
    EXPECT_EQ(landed.target, "/landed");
    EXPECT_EQ(landed.header("x-test"), "yes");
    EXPECT_EQ(landed.header("authorization"), "");
    EXPECT_EQ(landed.header("x-api-key"), "");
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

HttpRequest post(QString url)
{
    HttpRequest request = HttpClient::jsonRequest("POST", QUrl(url), QJsonDocument::fromJson(R"({"a":1})"));
    request.credentials.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer t")));
    return request;
}

TEST(HttpRedirect, TheNextRequestKeepsOrDropsTheMethodBodyAndCredentials)
{
    HttpRequest get;
    get.url = QUrl("https://a.example/start?q=1");
    get.credentials = {{"x-api-key", "k"}};
    HttpRequest head = get;
    head.method = "HEAD";
    HttpRequest once = post("https://a.example/write");
    once.sendOnce = true;
    const struct {
        const char* name;
        HttpRequest sent;
        int status;
        QByteArray location;
        std::optional<QByteArray> method; // none: the answer stands
        QString url;
        bool keepsBody;
        bool keepsCredentials = true;
    } cases[] = {
        {"relative location", get, 302, "/next?q=2", "GET", "https://a.example/next?q=2", false},
        {"another host", get, 301, "https://b.example/x", "GET", "https://b.example/x", false, false},
        {"another port", get, 302, "https://a.example:8443/x", "GET", "https://a.example:8443/x", false, false},
        {"the same origin written out", get, 302, "HTTPS://A.EXAMPLE:443/x", "GET", "https://a.example:443/x", false},
        {"post seen other", post("https://a.example/p"), 303, "/done", "GET", "https://a.example/done", false},
        {"post found", post("https://a.example/p"), 302, "/done", "GET", "https://a.example/done", false},
        {"post temporary", post("https://a.example/p"), 307, "/again", "POST", "https://a.example/again", true},
        {"post permanent", post("https://a.example/p"), 308, "/again", "POST", "https://a.example/again", true},
        {"post moved to another host", post("https://a.example/p"), 307, "https://b.example/p", "POST",
            "https://b.example/p", true, false},
        {"head", head, 302, "/next", "HEAD", "https://a.example/next", false},
        {"not a redirect", get, 200, "/next", std::nullopt, {}, false},
        {"no location", get, 302, "", std::nullopt, {}, false},
        {"sent once, asked again", once, 307, "/again", std::nullopt, {}, false},
        {"sent once, asked elsewhere", once, 303, "/done", "GET", "https://a.example/done", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<HttpRequest> next = redirectedRequest(c.sent, c.status, c.location, "a.example");
        ASSERT_EQ(next.has_value(), c.method.has_value());
        if (!next)
            continue;
        EXPECT_EQ(next->method, *c.method);
        EXPECT_EQ(next->url, QUrl(c.url));
        EXPECT_EQ(next->body, c.keepsBody ? c.sent.body : QByteArray());
        const auto has = [&](const QByteArray& name) {
            return std::any_of(
                next->headers.begin(), next->headers.end(), [&](const auto& header) { return header.first == name; });
        };
        EXPECT_EQ(has("Content-Type"), c.keepsBody && c.sent.method == "POST");
        EXPECT_EQ(next->credentials, c.keepsCredentials ? c.sent.credentials : HttpHeaders{});
    }
}

TEST(HttpRedirect, ALessSafeAddressIsRefusedNamingTheHost)
{
    HttpRequest secure;
    secure.url = QUrl("https://a.example/start");
    HttpRequest plain;
    plain.url = QUrl("http://a.example/start");
    EXPECT_EQ(redirectedRequest(plain, 302, "http://b.example/", "a.example")->url, QUrl("http://b.example/"));
    EXPECT_EQ(redirectedRequest(plain, 302, "https://b.example/", "a.example")->url, QUrl("https://b.example/"));
    const std::pair<HttpRequest, QByteArray> refused[] = {
        {secure, "http://a.example/next"}, {plain, "ftp://a.example/file"}, {secure, "file:///etc/passwd"}};
    for (const auto& [sent, location] : refused) {
        SCOPED_TRACE(location.constData());
        try {
            redirectedRequest(sent, 302, location, "a.example");
            ADD_FAILURE() << "expected a refusal";
        } catch (const TransportError& e) {
            EXPECT_EQ(e.kind(), TransportError::Kind::Network);
            EXPECT_EQ(e.message(), "Could not reach a.example: Insecure redirect");
        }
    }
}

} // namespace
