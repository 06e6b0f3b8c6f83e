#pragma once

#include "services/online_store/oauth_callback_listener.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace ravelin {

// How an authorisation reaches the browser and the store. The defaults are the
// application's; tests open no browser, listen on a free port and wait briefly.
struct OAuthOptions {
    quint16 port = 3456;
    std::chrono::milliseconds wait = std::chrono::seconds(30);
    // Opens the address in the system's browser; false when it could not.
    std::function<bool(const QUrl&)> openBrowser;
    // Replaces "https://<store domain>" for the token exchange.
    QUrl storeBaseUrl;
    QNetworkAccessManager* network = nullptr;
    int idleTimeoutMs = 60'000;
    int totalTimeoutMs = 60'000;
};

struct StoreConnection {
    QString storeUrl;
    QString token;
};

// Obtains the Admin API access token of the shop's custom app through the system
// browser and a listener on the loopback address.
class ShopifyOAuthService {
public:
    static inline const QString kScopes = QStringLiteral(
        "read_products,write_products,read_inventory,write_inventory,read_locations,read_orders,write_orders,"
        "read_customers,read_merchant_managed_fulfillment_orders,write_draft_orders,write_fulfillments,"
        "read_gift_cards,write_gift_cards,write_gift_card_transactions,read_publications,write_publications");
    // The address the store sends the browser back to, which the merchant adds to the
    // app's allowed redirect addresses.
    static inline const QString kRedirectUri = QStringLiteral("http://127.0.0.1:3456/callback");
    // What authenticate reports, in this order, as it reaches each step.
    static inline const QStringList kProgressSteps{
        QStringLiteral("Starting local callback server\u2026"),
        QStringLiteral("Opening browser \u2014 approve the app in Shopify\u2026"),
        QStringLiteral("Waiting for Shopify to redirect back (up to 30 s)\u2026"),
        QStringLiteral("Exchanging authorisation code for access token\u2026"),
    };

    explicit ShopifyOAuthService(OAuthOptions options = {});

    // The token; fails with a readable message, the listener closed in every case.
    QCoro::Task<QString> authenticate(
        QString clientId, QString clientSecret, std::function<void(const QString&)> status, QString storeDomain);
    // The completion of a redirect inside a browser-hosted session, which this
    // desktop application does not have: it always fails.
    QCoro::Task<StoreConnection> completeWebAuthentication();

    static QUrl authorizeUrl(const QString& storeDomain, const QString& clientId, const QUrl& redirectUri, const QString& state);
    // Whether the redirect's `hmac` is the store's signature, with the client secret,
    // of its other parameters (sorted, "key=value" joined by "&").
    static bool hasValidSignature(const OAuthCallback& callback, const QString& clientSecret);

private:
    // The first redirect that carries the state, or none when none came in time; every
    // other redirect is answered and ignored.
    QCoro::Task<std::optional<OAuthCallback>> redirectWithState(OAuthCallbackListener& listener, QString state);
    QCoro::Task<QString> exchangeCode(QString storeDomain, QString clientId, QString clientSecret, QString code);

    OAuthOptions options_;
};

} // namespace ravelin
