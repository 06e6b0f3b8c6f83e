/*
 * Asks the price-comparison service for products and turns its answer into records or an
 * exception. searchProducts builds the address and the key header, waits for the answer, passes
 * the body to the debug line and the callback, and only then judges the status; a 200 body goes on
 * to productsOf. getOffers is the same search with a limit of 1, so it fails in the same ways.
 */
#include "prices_api/prices_service.h"

#include "prices_api/prices_exception.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ravelin {

PricesService::PricesService(PricesTransport transport, QString apiKey, QString country)
    : transport_(std::move(transport)), apiKey_(std::move(apiKey)), country_(std::move(country))
{
}

platform::HttpHeaders PricesService::credentials() const { return {{"x-api-key", apiKey_.toUtf8()}}; }

QUrl PricesService::searchUrl(const QString& text, int limit) const
{
    QUrl url = transport_.baseUrl;
    QString path = url.path();
    // The search path starts with a slash of its own, so those ending the base path go first:
    // "/prices/" gives "/prices/api/v1/products/search".
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + kSearchPath);
    // Each value percent-encoded whole, so a "+", "&" or "=" in a query stays its own.
    const QByteArray query = "q=" + QUrl::toPercentEncoding(text) + "&country=" + QUrl::toPercentEncoding(country_)
        + "&limit=" + QByteArray::number(limit);
    // The query is already percent-encoded and plain ASCII, so Latin-1 loses nothing and strict
    // mode takes the escapes as they stand: "a+b" travels as "q=a%2Bb".
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QList<PricesProduct> PricesService::productsOf(const QByteArray& body)
{
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw Error(QStringLiteral("The PricesAPI answer is not a JSON object"));
    const QJsonObject root = document.object();
    const QJsonValue data = root.value(QLatin1String("data"));
    // When "data" is an object only its own "products" counts, even if absent there; the root's is
    // read in the other cases.
    const QJsonValue list
        = data.isObject() ? data.toObject().value(QLatin1String("products")) : root.value(QLatin1String("products"));
    QList<PricesProduct> products;
    // No list means nothing was found, which is an empty result and not a failure.
    if (list.isUndefined() || list.isNull())
        return products;
    if (!list.isArray())
        throw Error(QStringLiteral("The PricesAPI answer is not valid: \"products\" must be a list"));
    for (const QJsonValue& each : list.toArray()) {
        if (!each.isObject())
            throw Error(QStringLiteral("The PricesAPI answer is not valid: \"products\" must be a list of objects"));
        products.append(PricesProduct::fromJson(each.toObject()));
    }
    return products;
}

// The parameters are taken by value because a coroutine outlives the call expression; references
// to a caller's temporaries would dangle after the wait.
QCoro::Task<QList<PricesProduct>> PricesService::searchProducts(
    QString query, std::function<void(const QString&)> onRawBody, int limit) const
{
    // Thrown inside the coroutine, so it reaches the caller when the task is awaited.
    if (!transport_.network)
        throw Error(QStringLiteral("No network"));
    // Copied before the wait: the lines after it use only locals, parameters and statics, and so
    // never read a member of this object.
    const QString key = apiKey_;
    platform::HttpRequest request;
    request.url = searchUrl(query, limit);
    request.credentials = credentials();
    request.idleTimeoutMs = transport_.idleTimeoutMs;
    request.totalTimeoutMs = transport_.totalTimeoutMs;
    platform::HttpClient http(*transport_.network, transport_.tls);
    const platform::HttpResponse response = co_await http.send(std::move(request));
    const QString body = QString::fromUtf8(response.body);
    QString logged = body.left(kLoggedBodyChars);
    if (!key.isEmpty())
        logged.replace(key, QStringLiteral("[key]"));
    qDebug().noquote() << QStringLiteral("PricesAPI search [") + QString::number(response.status)
            + QStringLiteral("]: ") + logged;
    if (onRawBody)
        onRawBody(body);
    // Tested before the general case below, which would otherwise report a refused key as "HTTP
    // 401: " and the body.
    if (response.status == 401 || response.status == 403)
        throw PricesException(kRefusedKeyMessage);
    if (response.status != 200)
        throw PricesException(QStringLiteral("HTTP ") + QString::number(response.status) + QStringLiteral(": ") + body);
    co_return productsOf(response.body);
}

QCoro::Task<QList<PricesOffer>> PricesService::getOffers(QString productId) const
{
    const std::function<void(const QString&)> noCallback;
    // The id is sent as the search text "q".
    const QList<PricesProduct> found = co_await searchProducts(std::move(productId), noCallback, 1);
    // QList::first needs a non-empty list, hence the test before it.
    co_return found.isEmpty() ? QList<PricesOffer>() : found.first().offers;
}

} // namespace ravelin
