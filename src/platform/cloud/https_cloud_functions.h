#pragma once

#include "platform/cloud/authorised_http.h"
#include "platform/cloud_functions/cloud_functions.h"

#include <QUrl>

class QNetworkAccessManager;

namespace ravelin::platform {

// The shop's HTTPS functions at the functions host: each call goes to "<host>/<name>"
// with "Authorization: Bearer <ID token>" and "Content-Type: application/json", a
// POST with its JSON body or a GET with its query, within its own time-out. Without a
// signed-in account it fails with the call's own message ("Not authenticated" or
// "Not signed in."); a refused token is renewed once. A failure carries the function's
// name, the status and the function's own error text. The host must be an https
// address (plain http only to this machine), so the token never travels in the clear.
class HttpsCloudFunctions : public CloudFunctions {
public:
    // `host` is the deployment's functions host: a host name (https is used) or a
    // whole address.
    HttpsCloudFunctions(const QString& host, QNetworkAccessManager& network, IdTokenSource tokens);

    QCoro::Task<QJsonObject> call(FunctionCall call) override;

private:
    QUrl base_;
    AuthorisedHttp http_;
};

} // namespace ravelin::platform
