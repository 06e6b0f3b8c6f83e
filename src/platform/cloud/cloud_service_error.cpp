/*
 * Turns a failed HTTP answer into a CloudServiceError, sorted by the service's status name and the
 * HTTP code, and reduces an exception of any type to the outcome that tells a caller whether
 * trying again makes sense.
 */
#include "platform/cloud/cloud_service_error.h"

#include "platform/auth/auth_service.h"
#include "platform/http_client.h"

#include <QJsonObject>

namespace ravelin::platform {

CloudServiceError CloudServiceError::fromResponse(const HttpResponse& response, const QString& service)
{
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    const QJsonObject error = doc.object().value(QStringLiteral("error")).toObject();
    const QString status = error.value(QStringLiteral("status")).toString();
    QString detail = error.value(QStringLiteral("message")).toString().trimmed();
    // A body without a readable message, such as an HTML page from a proxy, contributes its first
    // 200 bytes instead.
    if (detail.isEmpty())
        detail = QString::fromUtf8(response.body.left(200)).trimmed();

    const int code = response.status;
    Outcome outcome = Outcome::Unknown;
    QString message;
    // This must come before the 4xx test: 429 lies in that range, and ABORTED usually arrives as
    // 409, so both would otherwise count as refused.
    if (code == 429 || status == u"RESOURCE_EXHAUSTED" || status == u"ABORTED") {
        outcome = Outcome::NotDone;
        message = QStringLiteral("%1 is busy (HTTP %2)").arg(service).arg(code);
    } else if (code >= 400 && code < 500) {
        outcome = Outcome::Refused;
        message = QStringLiteral("%1 refused the request").arg(service);
    } else {
        // The outcome stays Unknown here, since a 5xx answer does not tell whether a write was
        // applied.
        message = QStringLiteral("%1 is not available (HTTP %2)").arg(service).arg(code);
    }
    if (!detail.isEmpty())
        message += QStringLiteral(": ") + detail;
    return CloudServiceError(outcome, code, status, message);
}

CloudServiceError::Outcome CloudServiceError::outcomeOf(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const CloudServiceError*>(&error))
        return e->outcome();
    if (const auto* e = dynamic_cast<const AuthError*>(&error))
        return e->code() == AuthError::Code::Network ? Outcome::NotDone : Outcome::Refused;
    return Outcome::Unknown;
}

} // namespace ravelin::platform
