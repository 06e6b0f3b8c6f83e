#pragma once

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
};

// The shop's HTTPS functions, called with the signed-in account's identity token.
class CloudFunctions {
public:
    virtual ~CloudFunctions() = default;
    // The function's JSON answer; failures are ravelin::Error with a readable message.
    virtual QCoro::Task<QJsonObject> call(FunctionCall call) = 0;
};

} // namespace ravelin::platform
