#pragma once

#include "services/online_store/shopify_transport.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>
#include <optional>

class QJsonValue;

namespace ravelin {

// The client of the online store's Admin API that every operation goes through:
// GraphQL and REST over HTTPS with the access token, the query-budget wait, the
// retries and the error mapping. The operations themselves are the API classes of the
// areas that use the store. Store-side failures raise ShopifyException; failures
// without an answer raise the platform's errors, except for a write (a mutation):
// once its request may have reached the store, a failure without a clear answer
// (time-out, broken connection, 5xx, unreadable answer, an internal error beside no
// data) raises StoreOutcomeUnknown, and the write is never sent again here: only the
// caller, having asked the store, may send it again. Only the store's refusals (user
// errors, other GraphQL errors, 4xx) mean that a write was not done.
class ShopifyClient {
public:
    static inline const QString kApiVersion = QStringLiteral("2026-04");

    ShopifyClient(QString storeUrl, QString accessToken, QString apiVersion = kApiVersion, ShopifyTransport transport = {});
    ~ShopifyClient();
    ShopifyClient(const ShopifyClient&) = delete;
    ShopifyClient& operator=(const ShopifyClient&) = delete;

    const QString& storeUrl() const { return storeUrl_; }
    const QString& apiVersion() const { return apiVersion_; }
    QUrl endpoint() const;
    QUrl restUrl(const QString& path, const QList<QPair<QString, QString>>& query = {}) const;

    // The whole reply; raises only on the HTTP status, or, for a write, when its
    // outcome is not known (StoreOutcomeUnknown naming it by the action, by its
    // mutation field when none is given).
    QCoro::Task<QJsonObject> postGraphql(QString document, std::optional<QJsonObject> variables = {}, QString writeAction = {});
    // The whole reply; raises when it carries `errors`, whatever else it carries.
    QCoro::Task<QJsonObject> graphqlRaw(QString document, std::optional<QJsonObject> variables = {});
    // The reply's `data` object.
    QCoro::Task<QJsonObject> graphql(QString document, std::optional<QJsonObject> variables = {});
    // `data` after the budget wait; throttled replies are retried after 1, 2 and 4 s.
    QCoro::Task<QJsonObject> graphqlWithThrottleRetry(QString document, QJsonObject variables);
    // The whole reply, throttled replies retried after 2, 4 and 8 s, no budget wait.
    QCoro::Task<QJsonObject> graphqlRawWithRetry(QString document, QJsonObject variables);
    // Waits when the reply shows the budget too low for another query of its cost.
    QCoro::Task<> respectThrottle(QJsonObject reply);
    // The wait respectThrottle makes for a reply, in milliseconds (0: none), at most
    // kLongestThrottleWaitMs.
    static qint64 throttleWaitMs(const QJsonObject& reply);
    static constexpr qint64 kLongestThrottleWaitMs = 60'000;
    // How long the budget the reply reports takes to hold the reply's requested cost
    // again, in milliseconds (0: it does, or the reply says nothing of it), so that a
    // query of the same shape is not throttled; at most kLongestThrottleWaitMs.
    static qint64 budgetRefillMs(const QJsonObject& reply);
    // Whether the reply is a failure inside the store (an internal error and no data):
    // for a write, it may have come after the write was carried out.
    static bool failedInside(const QJsonObject& reply);
    // The reply's data; fails when it has none.
    static QJsonObject replyData(const QJsonObject& reply);
    // Waits on the transport's clock.
    QCoro::Task<> sleep(std::chrono::milliseconds duration);
    // A REST read: the JSON object, an empty one for 404.
    QCoro::Task<QJsonObject> restGet(QString path, QList<QPair<QString, QString>> query = {});
    // Raises "<prefix>: <messages joined by "; ">" when the list is not empty.
    static void checkUserErrors(const QJsonValue& userErrors, const QString& prefix);
    // The directive that carries a fresh idempotency key, placed after a mutation
    // field's arguments; with a key, that one, so that a write sent again with it is
    // done once.
    static QString idempotencyDirective();
    static QString idempotencyDirective(const QString& key);
    // The step most writes share: send, take the payload under the field, check its
    // user errors with the prefix, hand it back. An unknown outcome names the write
    // by the action ("The gift card debit"), by its field when none is given.
    QCoro::Task<QJsonObject> mutate(QString document, QJsonObject variables, QString field, QString prefix, QString action = {});
    // Several writes in one request, each under its alias: sends, checks every alias's
    // user errors (raised together, with the prefix, once the request is answered) and
    // waits when the budget left is too low for another request of the same cost. A
    // throttled answer (the store did nothing) is sent again after 1, 2 and 4 s.
    QCoro::Task<> mutateAliased(QString document, QJsonObject variables, QStringList aliases, QString prefix);

    // The exact value rounded to the given decimals, ties up ("24.50", "12.5000"): the
    // form the store's money and cost inputs are sent in.
    static QString decimalText(double value, int decimals);

private:
    QNetworkAccessManager& network();
    // Raises when the reply carries `errors`: StoreOutcomeUnknown for a write that
    // failed inside the store, ShopifyException with the messages otherwise.
    static void raiseErrors(const QJsonObject& reply, const std::optional<QString>& write);

    QString storeUrl_;
    QString accessToken_;
    QString apiVersion_;
    ShopifyTransport transport_;
    std::unique_ptr<QNetworkAccessManager> ownNetwork_;
};

} // namespace ravelin
