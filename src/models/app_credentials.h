#pragma once

#include <QString>

namespace ravelin {

// The connection settings every outside-service client starts from.
struct AppCredentials {
    QString storeUrl; // the online store's domain, without a scheme
    QString accessToken;
    QString anthropicKey;

    bool isConfigured() const { return !storeUrl.isEmpty() && !accessToken.isEmpty(); }
    bool operator==(const AppCredentials&) const = default;
};

} // namespace ravelin
