#pragma once

#include <QString>

namespace ravelin {

// The online store's Admin API client, made from the store's domain, an access
// token and the API version.
class ShopifyService {
public:
    static inline const QString kApiVersion = QStringLiteral("2026-04");

    ShopifyService(QString storeUrl, QString accessToken, QString apiVersion = kApiVersion)
        : storeUrl_(std::move(storeUrl)), accessToken_(std::move(accessToken)), apiVersion_(std::move(apiVersion))
    {
    }

    const QString& storeUrl() const { return storeUrl_; }
    const QString& apiVersion() const { return apiVersion_; }

private:
    QString storeUrl_;
    QString accessToken_;
    QString apiVersion_;
};

} // namespace ravelin
