/*
 * Connects a Shopify store through the OAuth authorisation-code flow and returns the access token.
 * authenticate drives it: it listens on the loopback address, sends the browser to the store's
 * approval page, waits in redirectWithState for the redirect with its own state, checks that
 * redirect, and trades the code for the token in exchangeCode. The listener must be up before the
 * browser opens, and the checks must pass before the code is used. Failures are raised as Error;
 * those found in the redirect are also shown in the browser tab.
 */
#include "services/online_store/shopify_oauth_service.h"

#include "platform/crash_log.h"
#include "platform/http_client.h"
#include "platform/ids.h"
#include "utils/json_builders.h"
#include "utils/shop_domain.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QUrlQuery>

#include <memory>

namespace ravelin {

namespace {

const QString kConnectedPage = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ravelin</title></head>"
    "<body style=\"font-family: sans-serif; text-align: center; margin-top: 15%;\">"
    "<h2 style=\"color: #008060;\">&#10003; Connected to Shopify</h2>"
    "<p>You can close this tab and return to Ravelin.</p></body></html>");

const QString kOtherStatePage = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ravelin</title></head>"
    "<body style=\"font-family: sans-serif; text-align: center; margin-top: 15%;\">"
    "<h2 style=\"color: #d72c0d;\">Not the connection Ravelin is waiting for</h2>"
    "<p>This address does not belong to the connection under way in Ravelin.</p></body></html>");

// The message is HTML-escaped because it can hold text taken from the redirect itself, such as its
// error_description; unescaped, that text would become part of the page.
QString failedPage(const QString& message)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Ravelin</title></head>"
                          "<body style=\"font-family: sans-serif; text-align: center; margin-top: 15%;\">"
                          "<h2 style=\"color: #d72c0d;\">Connection failed</h2><p>%1</p>"
                          "<p>Return to Ravelin to try again.</p></body></html>")
        .arg(message.toHtmlEscaped());
}

// Fails the attempt: the browser is told before the error is raised.
[[noreturn]] void refuse(OAuthCallbackListener& listener, const QString& message)
{
    listener.respond(400, failedPage(message));
    throw Error(message);
}

} // namespace

ShopifyOAuthService::ShopifyOAuthService(OAuthOptions options) : options_(std::move(options)) {}

QUrl ShopifyOAuthService::authorizeUrl(
    const QString& storeDomain, const QString& clientId, const QUrl& redirectUri, const QString& state)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(storeDomain);
    url.setPath(QStringLiteral("/admin/oauth/authorize"));
    const auto component = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    url.setQuery(QStringLiteral("client_id=") + component(clientId) + QStringLiteral("&scope=") + component(kScopes)
            + QStringLiteral("&redirect_uri=") + component(redirectUri.toString(QUrl::FullyEncoded))
            + QStringLiteral("&state=") + component(state),
        QUrl::StrictMode);
    return url;
}

// Rebuilds the text the store signed from the received parameters and compares its HMAC-SHA256
// with the given one. Parameters arriving as state=c, hmac=…, code=a, shop=b give
// "code=a&shop=b&state=c". The values must be the decoded ones the callback holds, unchanged, or
// the digest differs.
bool ShopifyOAuthService::hasValidSignature(const OAuthCallback& callback, const QString& clientSecret)
{
    // Lower case, because toHex writes the expected digest in lower case.
    const QByteArray given = callback.value(QStringLiteral("hmac")).toLatin1().toLower();
    // A redirect without an hmac, or an empty client secret, is refused before anything is
    // computed.
    if (given.isEmpty() || clientSecret.isEmpty())
        return false;
    QList<QPair<QString, QString>> signedParameters;
    for (const auto& parameter : callback.parameters) {
        if (parameter.first != QLatin1String("hmac") && parameter.first != QLatin1String("signature"))
            signedParameters.append(parameter);
    }
    // Pairs sort by key and then by value, so the order in which the parameters arrived has no
    // effect on the digest.
    std::sort(signedParameters.begin(), signedParameters.end());
    QStringList parts;
    for (const auto& [key, value] : signedParameters)
        parts.append(key + u'=' + value);
    const QByteArray expected =
        QMessageAuthenticationCode::hash(parts.join(u'&').toUtf8(), clientSecret.toUtf8(), QCryptographicHash::Sha256).toHex();
    // Compared in full whatever the first difference, so the time taken tells nothing.
    if (expected.size() != given.size())
        return false;
    // Collects the differing bits of every byte pair: 'a' (0x61) against 'c' (0x63) leaves 2, and
    // later equal bytes cannot bring it back to 0.
    char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        difference |= char(expected[i] ^ given[i]);
    return difference == 0;
}

// The parameters are taken by value because the coroutine outlives the call that starts it;
// report's reference to status points at the copy kept in the coroutine's frame.
QCoro::Task<QString> ShopifyOAuthService::authenticate(
    QString clientId, QString clientSecret, std::function<void(const QString&)> status, QString storeDomain)
{
    const auto report = [&status](const QString& line) {
        if (status)
            status(line);
    };
    // The store's host receives the client secret and then holds the token.
    requireShopDomain(storeDomain);

    // A fresh state for each attempt ties the redirect to it: one left over from an earlier
    // attempt does not match.
    const QString state = platform::uuidV4();
    report(kProgressSteps[0]);
    auto listener = std::make_unique<OAuthCallbackListener>();
    // Listening starts before the browser is opened, since the redirect can come at once when the
    // app is already approved.
    listener->listen(QHostAddress(QHostAddress::LocalHost), options_.port);
    // The fixed address, on the port actually listened on (tests listen on a free one).
    QUrl redirectUri(kRedirectUri);
    redirectUri.setPort(listener->port());
    const QUrl authorize = authorizeUrl(storeDomain, clientId, redirectUri, state);

    report(kProgressSteps[1]);
    if (options_.openBrowser)
        options_.openBrowser(authorize);
    else
        QDesktopServices::openUrl(authorize);

    report(kProgressSteps[2]);
    const std::optional<OAuthCallback> callback = co_await redirectWithState(*listener, state);
    if (!callback)
        throw Error(QStringLiteral("No response from Shopify within 30 seconds"));
    // Looked at before the code, because a refused approval carries an error in place of a code
    // and would otherwise be reported as a missing code.
    if (callback->has(QStringLiteral("error"))) {
        const QString description = callback->value(QStringLiteral("error_description"));
        refuse(*listener,
            QStringLiteral("Shopify error: ") + (description.isEmpty() ? callback->value(QStringLiteral("error")) : description));
    }
    const QString code = callback->value(QStringLiteral("code"));
    if (code.isEmpty())
        refuse(*listener, QStringLiteral("No authorisation code received from Shopify."));
    // The code is exchanged at storeDomain, so the redirect has to name exactly that store.
    if (callback->value(QStringLiteral("shop")) != storeDomain)
        refuse(*listener, QStringLiteral("The redirect names another store than %1. Please try again.").arg(storeDomain));
    if (!hasValidSignature(*callback, clientSecret))
        refuse(*listener, QStringLiteral("The redirect's signature is not valid. Please try again."));
    // The browser gets its answer before the exchange; if the exchange then fails, only the caller
    // learns of it, through the Error.
    listener->respond(200, kConnectedPage);
    listener->close();

    report(kProgressSteps[3]);
    co_return co_await exchangeCode(storeDomain, clientId, clientSecret, code);
}

QCoro::Task<std::optional<OAuthCallback>> ShopifyOAuthService::redirectWithState(
    OAuthCallbackListener& listener, QString state)
{
    // Any local program or web page can load the redirect address while the owner
    // approves the app; only the redirect that carries this attempt's state counts.
    const auto deadline = std::chrono::steady_clock::now() + options_.wait;
    // One deadline covers all the redirects: with a wait of 30 s, a stray one after 12 s leaves 18
    // s for the next, so strays cannot prolong the wait. The matching redirect is returned
    // unanswered, and authenticate answers it after its checks.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            co_return std::nullopt;
        std::optional<OAuthCallback> callback = co_await listener.nextCallback(left);
        if (!callback || callback->value(QStringLiteral("state")) == state)
            co_return callback;
        listener.respond(400, kOtherStatePage);
        platform::CrashLog::breadcrumb(QStringLiteral("OAuth: a redirect with another state was answered and ignored; "
                                                      "still waiting for the store's"));
    }
}

QCoro::Task<QString> ShopifyOAuthService::exchangeCode(QString storeDomain, QString clientId, QString clientSecret, QString code)
{
    QUrl url = options_.storeBaseUrl;
    if (url.isEmpty()) {
        url.setScheme(QStringLiteral("https"));
        url.setHost(storeDomain);
    }
    // Drops one trailing slash of the base path so that none is doubled: "/base/" becomes
    // "/base/admin/oauth/access_token". An empty path loses nothing.
    url.setPath(url.path().chopped(url.path().endsWith(u'/') ? 1 : 0) + QStringLiteral("/admin/oauth/access_token"));
    platform::HttpRequest request = platform::HttpClient::jsonRequest(
        "POST", url, QJsonDocument(jsonObject("client_id", clientId, "client_secret", clientSecret, "code", code)));
    request.idleTimeoutMs = options_.idleTimeoutMs;
    request.totalTimeoutMs = options_.totalTimeoutMs;
    // Used only when the options give no network manager. Declared before the client that refers
    // to it, so it is destroyed after it.
    std::unique_ptr<QNetworkAccessManager> own;
    if (!options_.network)
        own = std::make_unique<QNetworkAccessManager>();
    platform::HttpClient client(options_.network ? *options_.network : *own);
    const platform::HttpResponse response = co_await client.send(std::move(request));
    if (response.status != 200)
        throw Error(QStringLiteral("Token exchange failed (%1): %2").arg(response.status).arg(QString::fromUtf8(response.body)));
    // A body that is not JSON parses to an empty object, so it ends in the missing-token error
    // below.
    const QString token = QJsonDocument::fromJson(response.body).object().value(QLatin1String("access_token")).toString();
    if (token.isEmpty())
        throw Error(QStringLiteral("No access token in Shopify response."));
    co_return token;
}

QCoro::Task<StoreConnection> ShopifyOAuthService::completeWebAuthentication()
{
    throw Error(QStringLiteral("State mismatch \u2014 possible CSRF. Please try again."));
    co_return {};
}

} // namespace ravelin
