#pragma once

#include "platform/http_client.h"
#include "prices_api/prices_records.h"

#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ravelin {

// How the client reaches the service: its https address (the deployment's
// "pricesApiBaseUrl"), the network, the certificate authorities to trust (the
// system's when none) and the time-outs of a call (no byte for a minute, or a minute
// in all, ends it).
struct PricesTransport {
    QUrl baseUrl;
    QNetworkAccessManager* network = nullptr;
    std::optional<QSslConfiguration> tls;
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 60'000;
};

// The client of the price-comparison service: one GET "/api/v1/products/search" per
// call with "q", "country" and "limit" and the one header "x-api-key". A status of 401
// or 403, or any other but 200, fails with PricesException; no answer, or a body that
// is not a JSON object of the expected members, fails with the transport's or the
// reader's own error. Nothing is cached or retried.
class PricesService {
public:
    static constexpr int kDefaultLimit = 10;
    static inline const QString kSearchPath = QStringLiteral("/api/v1/products/search");
    static inline const QString kRefusedKeyMessage
        = QStringLiteral("Invalid or missing PricesAPI key. Check your settings.");
    // The most of an answer's body the debug line quotes.
    static constexpr qsizetype kLoggedBodyChars = 2048;

    PricesService(PricesTransport transport, QString apiKey, QString country = QStringLiteral("gb"));

    const QString& apiKey() const { return apiKey_; }
    const QString& country() const { return country_; }

    // The products found, in the service's order. The raw-body callback, when given,
    // receives the whole body as text as soon as it arrives, before its status is
    // looked at.
    QCoro::Task<QList<PricesProduct>> searchProducts(
        QString query, std::function<void(const QString&)> onRawBody = {}, int limit = kDefaultLimit) const;
    // The offers of the first product a search for the id with limit 1 finds; none
    // when it finds none.
    QCoro::Task<QList<PricesOffer>> getOffers(QString productId) const;

    platform::HttpHeaders credentials() const;
    QUrl searchUrl(const QString& query, int limit) const;
    // The products of a 200 answer's body.
    static QList<PricesProduct> productsOf(const QByteArray& body);

private:
    PricesTransport transport_;
    QString apiKey_;
    QString country_;
};

} // namespace ravelin
