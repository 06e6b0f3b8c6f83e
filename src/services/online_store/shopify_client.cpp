/*
 * Sends GraphQL and REST requests to the store and sorts each answer into data, a refusal or an
 * unknown outcome. GraphQL calls pass through postGraphql, which judges transport and HTTP status;
 * raiseErrors then judges the top-level errors, replyData takes the data, and checkUserErrors
 * judges what a mutation itself refused. A document that begins as a mutation counts as a write:
 * it is marked to be sent once, and a failure that may have come after the store acted is thrown
 * as StoreOutcomeUnknown. Throttled answers are recognised by their message text.
 */
#include "services/online_store/shopify_client.h"

#include "platform/http_client.h"
#include "platform/ids.h"
#include "platform/whole_number.h"
#include "services/online_store/shopify_exception.h"
#include "services/online_store/store_outcome_unknown.h"
#include "utils/shop_domain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QUrlQuery>

#include <qcoro/qcorotimer.h>

#include <cmath>

namespace ravelin {

namespace {

const QString kUnauthorised = QStringLiteral("Unauthorised. Check your API access token.");

QString httpStatusMessage(int status) { return QStringLiteral("HTTP %1").arg(status); }

QJsonObject objectBody(const platform::HttpResponse& response)
{
    // Throws the general Error, which postGraphql turns into an unknown outcome for a write; reads
    // and restGet let it through.
    const QJsonDocument doc = response.json();
    if (!doc.isObject())
        throw Error(QStringLiteral("The online store's answer is not a JSON object"));
    return doc.object();
}

// The mutation's first field when the document is a mutation: "mutation Name(…) { field(…",
// or "{ alias: field(…".
std::optional<QString> mutationField(const QString& document)
{
    // Skips the name and variables up to the first brace, then an alias if there is one: mutation
    // Save($id: ID!) { a: productUpdate( gives productUpdate. A document that does not start this
    // way is handled as a read, so only blanks may stand before the keyword.
    static const QRegularExpression shape(
        QStringLiteral("^\\s*mutation\\b[^{]*\\{\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\s*:\\s*)?([A-Za-z_][A-Za-z0-9_]*)"));
    const QRegularExpressionMatch match = shape.match(document);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

// How a write is named in an unknown outcome: as its caller names it, else by its field.
std::optional<QString> writeActionOf(const QString& document, const QString& action)
{
    const std::optional<QString> field = mutationField(document);
    if (!field)
        return std::nullopt;
    return action.isEmpty() ? QStringLiteral("The online store write %1").arg(*field) : action;
}

QString errorMessages(const QJsonObject& reply)
{
    QStringList messages;
    for (const QJsonValue& error : reply.value(QLatin1String("errors")).toArray())
        messages.append(error.toObject().value(QLatin1String("message")).toString());
    return messages.join(QStringLiteral(", "));
}

// Looks through the joined messages in any letter case; the stem matches both throttled and
// throttling.
bool isThrottled(const ShopifyException& e) { return e.message().toUpper().contains(QLatin1String("THROTTL")); }

std::optional<double> numberAt(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

} // namespace

ShopifyClient::ShopifyClient(QString storeUrl, QString accessToken, QString apiVersion, ShopifyTransport transport)
    : storeUrl_(std::move(storeUrl))
    , accessToken_(std::move(accessToken))
    , apiVersion_(std::move(apiVersion))
    , transport_(std::move(transport))
{
}

ShopifyClient::~ShopifyClient() = default;

QNetworkAccessManager& ShopifyClient::network()
{
    if (transport_.network)
        return *transport_.network;
    if (!ownNetwork_)
        ownNetwork_ = std::make_unique<QNetworkAccessManager>();
    return *ownNetwork_;
}

QUrl ShopifyClient::endpoint() const { return restUrl(QStringLiteral("/graphql.json")); }

QUrl ShopifyClient::restUrl(const QString& path, const QList<QPair<QString, QString>>& query) const
{
    QUrl url;
    if (transport_.baseUrl.isValid() && !transport_.baseUrl.isEmpty()) {
        url = transport_.baseUrl;
    } else {
        url.setScheme(QStringLiteral("https"));
        url.setHost(storeUrl_);
    }
    // Keeps the base address's own path: /mock/ with /graphql.json becomes /mock/admin/api/, the
    // version, then /graphql.json. The slash is cut to avoid a double one, and path must bring its
    // own.
    QString basePath = url.path();
    if (basePath.endsWith(u'/'))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/admin/api/") + apiVersion_ + path);
    if (!query.isEmpty()) {
        QUrlQuery q;
        // Encoded beforehand because QUrlQuery leaves a plus sign as it is, which servers commonly
        // read as a space; a+b goes out as a%2Bb.
        for (const auto& [key, value] : query)
            q.addQueryItem(QString::fromUtf8(QUrl::toPercentEncoding(key)), QString::fromUtf8(QUrl::toPercentEncoding(value)));
        url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<> ShopifyClient::sleep(std::chrono::milliseconds duration)
{
    // Every pause of this class comes through here, so a sleep given in the transport replaces the
    // real timer for all of them.
    if (transport_.sleep)
        co_await transport_.sleep(duration);
    else
        co_await QCoro::sleepFor(duration);
}

QCoro::Task<QJsonObject> ShopifyClient::postGraphql(QString document, std::optional<QJsonObject> variables, QString writeAction)
{
    // The token only ever goes to the shop's own host (or to the stand-in the
    // deployment or a test names).
    if (transport_.baseUrl.isEmpty())
        requireShopDomain(storeUrl_);
    const std::optional<QString> write = writeActionOf(document, writeAction);
    QJsonObject body{{QStringLiteral("query"), document}};
    if (variables)
        body.insert(QStringLiteral("variables"), *variables);
    platform::HttpRequest request = platform::HttpClient::jsonRequest("POST", endpoint(), QJsonDocument(body));
    request.credentials.append(qMakePair(QByteArray("X-Shopify-Access-Token"), accessToken_.toUtf8()));
    request.idleTimeoutMs = transport_.idleTimeoutMs;
    request.totalTimeoutMs = transport_.totalTimeoutMs;
    // Sending a write again after a lost answer could apply it twice; repeating a read changes
    // nothing.
    request.sendOnce = write.has_value();
    platform::HttpClient client(network());
    std::optional<platform::HttpResponse> response;
    try {
        response = co_await client.send(std::move(request));
    } catch (const platform::TransportError& e) {
        // A write that surely never arrived fails like a read; only one that may have arrived has
        // an unknown outcome.
        if (!write || !e.mayHaveArrived())
            throw;
        throw StoreOutcomeUnknown(*write, e.message());
    }
    if (response->status == 401)
        throw ShopifyException(kUnauthorised);
    // A server error can follow a write already made, so it proves nothing either way. Other
    // statuses are plain failures, and their text, such as HTTP 429, lacks the word the throttle
    // retries look for.
    if (write && response->status >= 500)
        throw StoreOutcomeUnknown(*write, httpStatusMessage(response->status));
    if (response->status != 200)
        throw ShopifyException(httpStatusMessage(response->status));
    if (!write)
        co_return objectBody(*response);
    QJsonObject reply;
    // A 200 whose body cannot be read still means the write may have been made.
    try {
        reply = objectBody(*response);
    } catch (const Error& e) {
        throw StoreOutcomeUnknown(*write, e.message());
    }
    co_return reply;
}

QCoro::Task<QJsonObject> ShopifyClient::graphqlRaw(QString document, std::optional<QJsonObject> variables)
{
    const std::optional<QString> write = writeActionOf(document, {});
    QJsonObject reply = co_await postGraphql(std::move(document), std::move(variables));
    raiseErrors(reply, write);
    co_return reply;
}

bool ShopifyClient::failedInside(const QJsonObject& reply)
{
    // A data object shows that the operation gave a result, so errors beside it count as ordinary
    // ones.
    if (reply.value(QLatin1String("data")).isObject())
        return false;
    for (const QJsonValue& value : reply.value(QLatin1String("errors")).toArray()) {
        const QJsonObject error = value.toObject();
        const QString code = error.value(QLatin1String("extensions")).toObject().value(QLatin1String("code")).toString();
        if (code == QLatin1String("INTERNAL_SERVER_ERROR")
            || error.value(QLatin1String("message")).toString().startsWith(QLatin1String("Internal error")))
            return true;
    }
    return false;
}

void ShopifyClient::raiseErrors(const QJsonObject& reply, const std::optional<QString>& write)
{
    const QJsonValue errors = reply.value(QLatin1String("errors"));
    // Only a missing or null errors field passes; errors beside partial data still throw, so
    // callers never go on with half a reply.
    if (errors.isUndefined() || errors.isNull())
        return;
    if (write && failedInside(reply))
        throw StoreOutcomeUnknown(*write, errorMessages(reply));
    throw ShopifyException(errorMessages(reply));
}

QJsonObject ShopifyClient::replyData(const QJsonObject& reply)
{
    const QJsonValue data = reply.value(QLatin1String("data"));
    if (!data.isObject())
        throw ShopifyException(QStringLiteral("The online store's answer has no data"));
    return data.toObject();
}

QCoro::Task<QJsonObject> ShopifyClient::graphql(QString document, std::optional<QJsonObject> variables)
{
    const QJsonObject reply = co_await graphqlRaw(std::move(document), std::move(variables));
    co_return replyData(reply);
}

QCoro::Task<QJsonObject> ShopifyClient::graphqlWithThrottleRetry(QString document, QJsonObject variables)
{
    for (int attempt = 0;; ++attempt) {
        std::optional<QJsonObject> reply;
        try {
            reply = co_await graphqlRaw(document, variables);
        } catch (const ShopifyException& e) {
            // The first three throttled answers are followed by pauses of 1, 2 and 4 s; the fourth
            // is thrown.
            if (!isThrottled(e) || attempt >= 3)
                throw;
        }
        if (reply) {
            // Pauses after a success too, so that the next request finds enough budget; the result
            // is held back for that time.
            co_await respectThrottle(*reply);
            co_return replyData(*reply);
        }
        co_await sleep(std::chrono::seconds(1 << attempt));
    }
}

QCoro::Task<QJsonObject> ShopifyClient::graphqlRawWithRetry(QString document, QJsonObject variables)
{
    // Pauses 2, 4 and 8 s, twice as long as graphqlWithThrottleRetry, and returns the whole reply
    // without waiting for the budget.
    for (int attempt = 0;; ++attempt) {
        try {
            co_return co_await graphqlRaw(document, variables);
        } catch (const ShopifyException& e) {
            if (!isThrottled(e) || attempt >= 3)
                throw;
        }
        co_await sleep(std::chrono::seconds(2 << attempt));
    }
}

qint64 ShopifyClient::throttleWaitMs(const QJsonObject& reply)
{
    const QJsonObject cost = reply.value(QLatin1String("extensions")).toObject().value(QLatin1String("cost")).toObject();
    const QJsonValue status = cost.value(QLatin1String("throttleStatus"));
    if (!status.isObject())
        return 0;
    const std::optional<double> available = numberAt(status.toObject(), "currentlyAvailable");
    const std::optional<double> restoreRate = numberAt(status.toObject(), "restoreRate");
    if (!available || !restoreRate || *restoreRate <= 0)
        return 0;
    // The requested cost goes before the actual one, and 50 is assumed when neither is given. The
    // wait aims at half as much again: at a cost of 100 with 50 points left and 50 restored a
    // second, (150 - 50) / 50 gives 2000 ms.
    const double queryCost = numberAt(cost, "requestedQueryCost").value_or(numberAt(cost, "actualQueryCost").value_or(50));
    if (*available >= 1.5 * queryCost)
        return 0;
    // Figures beyond any real budget (a cost of 1e300, a rate of 1e-300) would ask for
    // years: the wait is held at a minute, after which the store's answer tells again.
    // A NaN figure tells nothing, so nothing is waited for.
    return platform::clampedWhole<qint64>(
        std::ceil((1.5 * queryCost - *available) / *restoreRate * 1000), 0, kLongestThrottleWaitMs, 0);
}

qint64 ShopifyClient::budgetRefillMs(const QJsonObject& reply)
{
    const QJsonObject cost = reply.value(QLatin1String("extensions")).toObject().value(QLatin1String("cost")).toObject();
    const QJsonObject status = cost.value(QLatin1String("throttleStatus")).toObject();
    const std::optional<double> available = numberAt(status, "currentlyAvailable");
    const std::optional<double> restoreRate = numberAt(status, "restoreRate");
    const std::optional<double> requested = numberAt(cost, "requestedQueryCost");
    // Waits for the requested cost alone, without throttleWaitMs's margin, and not at all if a
    // figure is missing: 880 requested, 500 left and 100 restored a second give 3800 ms.
    if (!available || !restoreRate || !requested || *restoreRate <= 0 || *available >= *requested)
        return 0;
    return platform::clampedWhole<qint64>(
        std::ceil((*requested - *available) / *restoreRate * 1000), 0, kLongestThrottleWaitMs, 0);
}

QCoro::Task<> ShopifyClient::respectThrottle(QJsonObject reply)
{
    const qint64 wait = throttleWaitMs(reply);
    if (wait > 0)
        co_await sleep(std::chrono::milliseconds(wait));
}

QCoro::Task<QJsonObject> ShopifyClient::restGet(QString path, QList<QPair<QString, QString>> query)
{
    if (transport_.baseUrl.isEmpty())
        requireShopDomain(storeUrl_);
    platform::HttpRequest request;
    request.url = restUrl(path, query);
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.credentials.append(qMakePair(QByteArray("X-Shopify-Access-Token"), accessToken_.toUtf8()));
    request.idleTimeoutMs = transport_.idleTimeoutMs;
    request.totalTimeoutMs = transport_.totalTimeoutMs;
    platform::HttpClient client(network());
    const platform::HttpResponse response = co_await client.send(std::move(request));
    switch (response.status) {
    case 200:
        co_return objectBody(response);
    case 401:
        throw ShopifyException(kUnauthorised);
    case 403:
        throw ShopifyException(QStringLiteral("Access denied (HTTP 403) for %1.\n"
                                              "The API access token is missing a required scope.\n"
                                              "Go to your Shopify Partner Dashboard \u2192 App \u2192 Configuration "
                                              "\u2192 Admin API access scopes and add the missing permission.")
                                   .arg(path));
    // A missing resource is an answer here, not an error: the caller gets an empty object.
    case 404:
        co_return QJsonObject();
    default:
        throw ShopifyException(httpStatusMessage(response.status));
    }
}

void ShopifyClient::checkUserErrors(const QJsonValue& userErrors, const QString& prefix)
{
    // A missing or null field gives an empty array and so passes as no refusal.
    const QJsonArray errors = userErrors.toArray();
    if (errors.isEmpty())
        return;
    QStringList messages;
    for (const QJsonValue& error : errors)
        messages.append(error.toObject().value(QLatin1String("message")).toString());
    const QString lead = prefix.endsWith(QLatin1String(": ")) ? prefix : prefix + QStringLiteral(": ");
    throw ShopifyException(lead + messages.join(QStringLiteral("; ")));
}

// Makes a new key on every call; a write that is to be repeated under the same key needs the
// overload that takes one.
QString ShopifyClient::idempotencyDirective() { return idempotencyDirective(platform::uuidV4()); }

QString ShopifyClient::idempotencyDirective(const QString& key)
{
    // The key goes between the quotes unescaped, so it may hold no quote or backslash. The leading
    // blank lets the directive follow a field directly.
    return QStringLiteral(" @idempotent(key: \"%1\")").arg(key);
}

QCoro::Task<QJsonObject> ShopifyClient::mutate(QString document, QJsonObject variables, QString field, QString prefix, QString action)
{
    // The next call moves document and action away, so the write's name is taken first. Nothing is
    // retried here: a throttled answer reaches the caller as an exception.
    const std::optional<QString> write = writeActionOf(document, action);
    const QJsonObject reply = co_await postGraphql(std::move(document), std::move(variables), std::move(action));
    raiseErrors(reply, write);
    const QJsonObject data = replyData(reply);
    const QJsonObject payload = data.value(field).toObject();
    checkUserErrors(payload.value(QLatin1String("userErrors")), prefix);
    co_return payload;
}

QCoro::Task<> ShopifyClient::mutateAliased(QString document, QJsonObject variables, QStringList aliases, QString prefix)
{
    const std::optional<QString> write = writeActionOf(document, {});
    for (int attempt = 0;; ++attempt) {
        // Copies are passed, not moved, because a throttled attempt sends both again. The call
        // stands outside the try, so a transport failure or bad status is not retried.
        const QJsonObject reply = co_await postGraphql(document, variables);
        bool throttled = false;
        try {
            raiseErrors(reply, write);
        } catch (const ShopifyException& e) {
            if (!isThrottled(e) || attempt >= 3)
                throw;
            throttled = true;
        }
        if (throttled) {
            co_await sleep(std::chrono::seconds(1 << attempt));
            continue;
        }
        const QJsonObject data = replyData(reply);
        // Refusals of all aliases are gathered before throwing, so one message covers them; the
        // throw does not undo the aliases that succeeded.
        QJsonArray refused;
        for (const QString& alias : aliases) {
            for (const QJsonValue& error : data.value(alias).toObject().value(QLatin1String("userErrors")).toArray())
                refused.append(error);
        }
        checkUserErrors(refused, prefix);
        co_await respectThrottle(reply);
        co_return;
    }
}

QString ShopifyClient::decimalText(double value, int decimals)
{
    // The exact binary value in decimal, then rounded by hand so that a tie rounds up.
    QString exact = QString::asprintf("%.80f", std::abs(value));
    // asprintf writes a point whatever the locale. value must be finite and decimals from 0 to 79,
    // so that a digit follows the ones kept.
    const qsizetype point = exact.indexOf(u'.');
    QString digits = exact.left(point) + exact.mid(point + 1, decimals);
    // One digit decides: 0.125 to 2 decimals gives 0.13, while 1.005, held in binary as
    // 1.00499..., gives 1.00.
    const bool roundUp = exact.at(point + 1 + decimals) >= u'5';
    if (roundUp) {
        // Carries through trailing nines: 9.996 to 2 decimals starts as 999, turns to 000, gains a
        // 1 in front and ends as 10.00.
        qsizetype i = digits.size() - 1;
        while (i >= 0 && digits.at(i) == u'9') {
            digits[i] = u'0';
            --i;
        }
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    QString text = digits.left(digits.size() - decimals);
    if (decimals > 0)
        text += u'.' + digits.right(decimals);
    // A negative value that rounds to zero loses its sign: -0.004 to 2 decimals gives 0.00.
    const bool zero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));
    return value < 0 && !zero ? u'-' + text : text;
}

} // namespace ravelin
