#pragma once

#include "platform/error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QUrlQuery>

#include <qcoro/qcorotask.h>

namespace ravelin::platform {

struct FunctionCall {
    QString name; // the function's name, the last segment of its address
    QByteArray method = "POST";
    QJsonObject body; // sent as JSON for POST
    QUrlQuery query; // sent for GET
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    int timeoutMs = 60'000;
    // The text of the failure when no account is signed in ("Not authenticated" or
    // "Not signed in." depending on the caller).
    QString notSignedInMessage = QStringLiteral("Not authenticated");
    // Whether the answer is the function's JSON result; when not, any status below 400
    // means done and the body is not read.
    bool readsAnswer = true;
};

// A call that the function refused (an HTTP status of failure, with the body as
// received) or that got no answer within its time-out.
class FunctionCallError : public ServiceError {
public:
    enum class Kind { Refused, TimedOut };

    FunctionCallError(QString message, Kind kind, int status = 0, QByteArray body = {})
        : ServiceError(std::move(message)), kind_(kind), status_(status), body_(std::move(body))
    {
    }
    Kind kind() const { return kind_; }
    int status() const { return status_; }
    const QByteArray& body() const { return body_; }

private:
    Kind kind_;
    int status_;
    QByteArray body_;
};

// The shop's HTTPS functions, called with the signed-in account's identity token.
class CloudFunctions {
public:
    virtual ~CloudFunctions() = default;
    // Whether this installation has the shop's functions at all; without them every
    // call fails.
    virtual bool isAvailable() const { return true; }
    // The function's JSON answer; failures are ravelin::Error with a readable message
    // (a refusal or a time-out: FunctionCallError).
    virtual QCoro::Task<QJsonObject> call(FunctionCall call) = 0;
};

} // namespace ravelin::platform
