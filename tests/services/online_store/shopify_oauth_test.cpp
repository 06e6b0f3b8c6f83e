/*
 * Runs the store's browser approval from end to end on the local machine. The service starts a
 * listener and hands an authorisation address to openBrowser, where the fixture has the fake store
 * approve it and sends the redirect back to the listener. The service then checks the redirect and
 * exchanges its code for a token at the store. Tests change the redirect through redirectFor, or
 * the store's answer through a fault, and compare the message that follows. The last tests use the
 * signature check and the listener on their own.
 */
#include "services/online_store/shopify_fixture.h"
#include "services/online_store/shopify_oauth_service.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace ravelin;
using ravelin::fakes::FakeShopifyStore;
using ravelin::test::await;
using ravelin::test::processUntil;
using Fault = FakeShopifyStore::Fault;

namespace {

// The store signs the redirect with this secret and the service checks the signature with it, so
// both must be given the same one.
const QString kSecret = QStringLiteral("shpss_client_secret");

// Plays the browser: given the authorisation address, it may first ask the listener
// for its icon, then lands on the address the store redirects to; it keeps the pages
// it was shown.
struct OAuthFixture : ravelin::test::ShopifyFixture {
    QNetworkAccessManager browser;
    // A page and its status are appended together, so an index means the same answer in both
    // lists. The order is that in which the answers arrive, which need not be that of the
    // requests.
    QStringList pages;
    QList<int> statuses;
    QUrl authorizeUrl;
    // Called with the authorisation address, it returns where the browser lands. An empty address
    // stands for an owner who never approves.
    std::function<QUrl(const QUrl&)> redirectFor = [this](const QUrl& url) { return store.approve(url, kSecret); };
    bool askForIcon = true;
    // Lines pile up over several attempts, so a test that counts them clears the list in between.
    QStringList status;

    // Only starts the request. The page arrives while events are processed, so tests wait for the
    // size of pages before they look inside.
    void visit(const QUrl& url)
    {
        QNetworkReply* reply = browser.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            statuses.append(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
            pages.append(QString::fromUtf8(reply->readAll()));
            // The reply is still sending its finished signal here, so it is deleted later and not
            // at once.
            reply->deleteLater();
        });
    }

    ShopifyOAuthService service(std::chrono::milliseconds wait = std::chrono::seconds(5))
    {
        OAuthOptions options;
        // Port 0 lets the system pick a free port, so tests running side by side do not collide.
        options.port = 0;
        options.wait = wait;
        // The authorisation address still names the shop's own domain over https, as the first
        // test checks; only the exchange is sent to the fake store.
        options.storeBaseUrl = store.baseUrl();
        options.openBrowser = [this](const QUrl& url) {
            authorizeUrl = url;
            const QUrl back = redirectFor(url);
            if (askForIcon) {
                // The icon's address is the redirect's with another path and no query, so it
                // reaches the same listener. It is asked for first, to show that a stray request
                // does not use up the wait for the redirect.
                QUrl icon = back;
                icon.setPath("/favicon.ico");
                icon.setQuery(QString());
                visit(icon);
            }
            if (!back.isEmpty())
                visit(back);
            return true;
        };
        return ShopifyOAuthService(options);
    }

    QCoro::Task<QString> authenticate(ShopifyOAuthService& oauth, QString domain = {})
    {
        // The service must outlive the task, so the tests keep it in a local variable until the
        // attempt has ended.
        return oauth.authenticate("client-id", kSecret, [this](const QString& line) { status.append(line); },
            domain.isEmpty() ? store.domain() : domain);
    }
};

TEST_F(OAuthFixture, TheBrowserFlowReturnsTheTokenAfterCheckingTheRedirect)
{
    ShopifyOAuthService oauth = service();
    EXPECT_EQ(await(authenticate(oauth)), store.accessToken());
    EXPECT_EQ(status, (QStringList{"Starting local callback server\u2026", "Opening browser \u2014 approve the app in Shopify\u2026",
                          "Waiting for Shopify to redirect back (up to 30 s)\u2026",
                          "Exchanging authorisation code for access token\u2026"}));
    EXPECT_EQ(authorizeUrl.scheme(), "https");
    EXPECT_EQ(authorizeUrl.host(), store.domain());
    EXPECT_EQ(authorizeUrl.path(), "/admin/oauth/authorize");
    const QUrlQuery query(authorizeUrl);
    // The values are decoded before they are compared. Their order is fixed: client id, scopes,
    // redirect address, state.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QString("client_id"), QString("client-id")));
    EXPECT_EQ(items[1].second, ShopifyOAuthService::kScopes);
    EXPECT_TRUE(items[2].second.startsWith("http://127.0.0.1:"));
    EXPECT_TRUE(items[2].second.endsWith("/callback"));
    EXPECT_EQ(items[3].second.size(), 36);
    // The icon request got 404 and did not end the attempt; the redirect got the page.
    ASSERT_TRUE(processUntil([&] { return pages.size() == 2; }));
    EXPECT_TRUE(statuses.contains(404));
    EXPECT_TRUE(pages.join("").contains("&#10003; Connected to Shopify"));
    // The browser's requests go to the listener and approval is a direct call, so the last request
    // the store received is the exchange.
    const QJsonObject exchange = QJsonDocument::fromJson(store.received().last().body).object();
    EXPECT_EQ(exchange, (QJsonObject{{"client_id", "client-id"}, {"client_secret", kSecret}, {"code", store.issuedCode()}}));
    // The colons and slashes of the redirect address must be encoded inside the query. Section 2,
    // counted from 0, is the third parameter.
    EXPECT_EQ(ShopifyOAuthService::authorizeUrl("a.myshopify.com", "id", QUrl("http://127.0.0.1:3456/callback"), "s")
                  .query(QUrl::FullyEncoded)
                  .section('&', 2, 2),
        "redirect_uri=http%3A%2F%2F127.0.0.1%3A3456%2Fcallback");
}

TEST_F(OAuthFixture, EveryFailedRedirectGivesItsMessageAndClosesTheListener)
{
    // Takes a genuine, signed redirect and edits its query afterwards, so the signature no longer
    // fits the edited parameters. The rows that expect another message thus also show that an
    // error, a missing code and a wrong shop are reported ahead of the signature. The edit is
    // captured by copy because the returned function outlives this call.
    const auto withQuery = [this](std::function<void(QUrlQuery&)> edit) {
        return [this, edit](const QUrl& url) {
            QUrl back = store.approve(url, kSecret);
            QUrlQuery q(back);
            edit(q);
            back.setQuery(q);
            return back;
        };
    };
    struct Row {
        const char* name;
        std::function<QUrl(const QUrl&)> redirect;
        QString message;
    };
    const Row rows[] = {
        {"an error redirect", withQuery([](QUrlQuery& q) {
             q.addQueryItem("error", "access_denied");
             q.addQueryItem("error_description", "The merchant declined");
         }),
            "Shopify error: The merchant declined"},
        {"an error without a description", withQuery([](QUrlQuery& q) { q.addQueryItem("error", "access_denied"); }),
            "Shopify error: access_denied"},
        {"no code", withQuery([](QUrlQuery& q) { q.removeQueryItem("code"); }),
            "No authorisation code received from Shopify."},
        {"another shop", withQuery([](QUrlQuery& q) {
             q.removeQueryItem("shop");
             q.addQueryItem("shop", "evil.myshopify.com");
         }),
            "The redirect names another store than kestrel-test.myshopify.com. Please try again."},
        {"a forged signature", withQuery([](QUrlQuery& q) {
             q.removeQueryItem("hmac");
             // As long as a real signature of 64 hex digits, so it is the value that fails and not
             // the length.
             q.addQueryItem("hmac", QString(64, 'a'));
         }),
            "The redirect's signature is not valid. Please try again."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pages.clear();
        redirectFor = row.redirect;
        ShopifyOAuthService oauth = service();
        EXPECT_EQ(failureOf(authenticate(oauth)), row.message);
        // The icon and the redirect are both answered even though the attempt fails, so the
        // browser is not left hanging.
        ASSERT_TRUE(processUntil([&] { return pages.size() == 2; }));
        EXPECT_FALSE(pages.join("").contains("Connected to Shopify"));
        // Three status lines come before the exchange and a fourth announces it. The list is
        // cleared after each row, so a fourth line would show up here.
        EXPECT_EQ(status.size() % 3, 0);
        status.clear();
    }
    EXPECT_EQ(store.received().size(), 0); // no exchange was attempted
}

TEST_F(OAuthFixture, ARedirectWithAnotherStateIsIgnoredAndTheGenuineOneStillConnects)
{
    // A page that loads the redirect address while the owner approves: another state,
    // and an error that would end the attempt if it counted.
    askForIcon = false;
    QUrl genuine;
    redirectFor = [&](const QUrl& url) {
        // The genuine address is kept for a later visit. The forged one is a copy with the same
        // code and signature, but with another state and an error added.
        genuine = store.approve(url, kSecret);
        QUrl forged = genuine;
        QUrlQuery q(forged);
        q.removeQueryItem("state");
        q.addQueryItem("state", "forged");
        q.addQueryItem("error", "access_denied");
        forged.setQuery(q);
        return forged;
    };
    ShopifyOAuthService oauth = service();
    // The attempt is started but not awaited yet, so the forged page can be answered while it is
    // still running.
    QCoro::Task<QString> attempt = authenticate(oauth);
    ASSERT_TRUE(processUntil([&] { return pages.size() == 1; }));
    // The forged redirect is turned away with 400 and its access_denied is not reported. The
    // attempt keeps listening and the genuine visit completes it.
    EXPECT_EQ(statuses, QList<int>{400});
    EXPECT_TRUE(pages[0].contains("Not the connection Ravelin is waiting for"));
    visit(genuine);
    EXPECT_EQ(await(std::move(attempt)), store.accessToken());
    ASSERT_TRUE(processUntil([&] { return pages.size() == 2; }));
    EXPECT_TRUE(pages[1].contains("&#10003; Connected to Shopify"));

    // With only the forged one, the attempt waits out its time.
    pages.clear();
    // redirectFor still gives the forged address, and no genuine visit follows this time. The wait
    // is 300 ms here; the message keeps its fixed wording whatever the wait is.
    ShopifyOAuthService waiting = service(std::chrono::milliseconds(300));
    EXPECT_EQ(failureOf(authenticate(waiting)), "No response from Shopify within 30 seconds");
    EXPECT_EQ(pages.size(), 1);
}

TEST_F(OAuthFixture, AFailedExchangeAndATimeOutGiveTheirMessages)
{
    Fault rejected;
    rejected.match = "access_token";
    rejected.status = 400;
    rejected.messages = {R"({"error":"invalid_request"})"};
    // The fault answers the token request alone. The redirect before it is genuine, so the failure
    // comes from the exchange, and the message carries the status and the body of the answer.
    store.inject(rejected);
    ShopifyOAuthService oauth = service();
    EXPECT_EQ(failureOf(authenticate(oauth)), R"(Token exchange failed (400): {"error":"invalid_request"})");
    Fault empty = rejected;
    empty.status = 200;
    empty.messages = {R"({"access_token":""})"};
    store.inject(empty);
    // A 200 with an empty token is a failure too. The same service is used again, so a failed
    // attempt does not keep it from starting another.
    EXPECT_EQ(failureOf(authenticate(oauth)), "No access token in Shopify response.");

    redirectFor = [](const QUrl&) { return QUrl(); };
    // The icon's address is made from the redirect, and there is none here.
    askForIcon = false;
    ShopifyOAuthService waiting = service(std::chrono::milliseconds(200));
    EXPECT_EQ(failureOf(authenticate(waiting)), "No response from Shopify within 30 seconds");

    // The store's host must be a shop's own: nothing listens and no browser opens.
    status.clear();
    authorizeUrl = QUrl();
    // The host is checked before the first status line, so both the status list and the
    // authorisation address stay empty.
    EXPECT_EQ(failureOf(authenticate(oauth, "kestrel.example.com")),
        "The store address \"kestrel.example.com\" is not a shop's own <name>.myshopify.com address");
    EXPECT_TRUE(status.isEmpty());
    EXPECT_TRUE(authorizeUrl.isEmpty());
    // No web authentication was begun on this service, so there is no state to match and the call
    // fails.
    EXPECT_EQ(failureOf(oauth.completeWebAuthentication()), "State mismatch \u2014 possible CSRF. Please try again.");
}

TEST(OAuthSignature, TheStoresPublishedExampleVerifies)
{
    OAuthCallback callback;
    const QUrlQuery query("code=0907a61c0c8d55e99db179b68161bc00&hmac=700e2dadb827fcc8609e9d5ce208b2e9cdaab9df07390d2cbca10d7c328fc4bf"
                          "&shop=some-shop.myshopify.com&state=0.6784241404160823&timestamp=1337178173");
    // The signature stays among the parameters, and the check has to set it apart from those it
    // covers. The decoded order is kept, which puts the shop at index 2 for the change below.
    for (const auto& item : query.queryItems(QUrl::FullyDecoded))
        callback.parameters.append(item);
    EXPECT_TRUE(ShopifyOAuthService::hasValidSignature(callback, "hush"));
    EXPECT_FALSE(ShopifyOAuthService::hasValidSignature(callback, "another secret"));
    callback.parameters[2].second = "other-shop.myshopify.com";
    // Changing one covered parameter breaks the signature, even with the right secret.
    EXPECT_FALSE(ShopifyOAuthService::hasValidSignature(callback, "hush"));
}

TEST(OAuthListener, QuietConnectionsAreDroppedWhileARedirectStillCounts)
{
    // A connection that has not sent a whole request within 100 ms is closed.
    OAuthCallbackListener listener(std::chrono::milliseconds(100));
    listener.listen(QHostAddress(QHostAddress::LocalHost), 0);
    const auto connectTo = [&](QTcpSocket& socket) {
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), listener.port());
        // A failed ASSERT in a lambda leaves the lambda only, and the test runs on.
        ASSERT_TRUE(socket.waitForConnected(2000));
    };
    QTcpSocket silent;
    QTcpSocket unfinished;
    connectTo(silent);
    connectTo(unfinished);
    // The blank line that ends the headers is missing, so this request never becomes complete.
    // Sending some bytes does not save the connection from being dropped.
    unfinished.write("GET /callback?state=half HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    EXPECT_TRUE(processUntil([&] {
        return silent.state() == QAbstractSocket::UnconnectedState && unfinished.state() == QAbstractSocket::UnconnectedState;
    }));

    QTcpSocket browser;
    connectTo(browser);
    // The same kind of request with its closing blank line, sent after the two drops, shows that
    // the listener still accepts connections.
    browser.write("GET /callback?state=s1&code=c HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    const std::optional<OAuthCallback> callback = await(listener.nextCallback(std::chrono::seconds(2)));
    ASSERT_TRUE(callback.has_value());
    EXPECT_EQ(callback->value("state"), "s1");
    listener.respond(200, "done");
    QByteArray answer;
    EXPECT_TRUE(processUntil([&] {
        // The answer may arrive in pieces, so each pass adds what has come until the body is
        // complete.
        answer += browser.readAll();
        return answer.endsWith("done");
    }));
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 200 OK"));
}

TEST(OAuthListener, ThePortBusyFailsAtOnce)
{
    OAuthCallbackListener first;
    first.listen(QHostAddress(QHostAddress::LocalHost), 0);
    OAuthCallbackListener second;
    // The first listener was given a free port by the system, and the second asks for that very
    // port. It must throw and not move to another one, because the redirect address names the
    // port.
    EXPECT_THROW(second.listen(QHostAddress(QHostAddress::LocalHost), first.port()), Error);
}

} // namespace
