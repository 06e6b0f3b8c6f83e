#pragma once

#include "models/pos/stripe_payout.h"
#include "platform/cloud/id_token_source.h"
#include "platform/cloud_functions/cloud_functions.h"
#include "platform/error.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <memory>

namespace ravelin {

// A refusal of the payments backend: its message, the HTTP status (0 when no answer
// came) and the answer's body as received (empty when none came).
class StripeServiceException : public Error {
public:
    StripeServiceException(QString message, int statusCode, QByteArray responseBody)
        : Error(std::move(message)), statusCode_(statusCode), responseBody_(std::move(responseBody))
    {
    }
    int statusCode() const { return statusCode_; }
    const QByteArray& responseBody() const { return responseBody_; }
    // "StripeServiceException(<status>): <message>"
    QString toString() const;

private:
    int statusCode_;
    QByteArray responseBody_;
};

struct StripeTimeLimits {
    std::chrono::milliseconds token{45'000};
    std::chrono::milliseconds payouts{60'000};
    std::chrono::milliseconds takings{120'000};
};

// The shop's functions, the signed-in account's ID tokens and the time limits. Without
// the functions (an embedded installation) every call fails with their message.
struct StripeBackend {
    std::shared_ptr<platform::CloudFunctions> functions;
    platform::IdTokenSource tokens;
    StripeTimeLimits limits;
};

// The one client of the shop's payments backend, the cloud functions in front of the
// card processor: it only reads, with the signed-in account's ID token, and in test
// mode asks for the processor's test data ("X-Stripe-Mode: test"). It keeps nothing
// between calls.
class StripeService {
public:
    StripeService(bool testMode, StripeBackend backend);

    bool testMode() const { return testMode_; }

    // The backend's payouts in its order (at most 100).
    QCoro::Task<QList<StripePayout>> fetchPayouts() const;
    // The card takings of each day from `from`'s date to `to`'s; only the dates are sent.
    QCoro::Task<StripeDailyTakings> fetchDailyTakings(QDateTime from, QDateTime to) const;

    // The answers' readers. A value of the wrong kind or a list element that is not an
    // object fails with a ServiceError. `now` stands for a payout without a readable date.
    static QList<StripePayout> readPayouts(const QJsonObject& answer, const QDateTime& now);
    static StripeDailyTakings readDailyTakings(const QJsonObject& answer);

private:
    // The headers the functions layer does not set itself: the test-mode switch.
    QList<QPair<QByteArray, QByteArray>> modeHeaders() const;
    QCoro::Task<QJsonObject> get(QString function, QUrlQuery query, std::chrono::milliseconds limit) const;

    bool testMode_;
    StripeBackend backend_;
};

} // namespace ravelin
