/*
 * Turns a FunctionCall into one authorised HTTP request, and the response into a JSON object or an
 * exception. callAt checks the address first, so nothing is sent to a host that fails the check,
 * then builds the request, awaits the response and judges its status before parsing the body. The
 * object holds just the base address and the HTTP sender that its calls share.
 */
#include "platform/cloud/https_cloud_functions.h"

#include "platform/auth/auth_service.h"

#include <QHostAddress>
#include <QJsonDocument>

namespace ravelin::platform {

namespace {

QUrl baseOf(const QString& host)
{
    return QUrl(host.contains(QLatin1String("://")) ? host : QStringLiteral("https://") + host);
}

// The function's own words for a failure: {"error": {"message"}}, {"error": "…"},
// {"message": "…"} or a short plain body.
QString failureText(const QByteArray& body)
{
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    const QJsonValue error = json.value(QStringLiteral("error"));
    if (error.isObject())
        return error.toObject().value(QStringLiteral("message")).toString();
    if (error.isString())
        return error.toString();
    if (json.contains(QStringLiteral("message")))
        return json.value(QStringLiteral("message")).toString();
    // JSON with none of these fields ends here too, so {"code":5} is shown as received. The cut
    // counts bytes, not characters.
    return QString::fromUtf8(body.left(300)).trimmed();
}

// The ID token travels only over https, or to this machine (the local stand-ins).
bool isSecure(const QUrl& base)
{
    if (base.scheme() == u"https")
        return true;
    const QString host = base.host();
    return base.scheme() == u"http" && (host == u"localhost" || QHostAddress(host).isLoopback());
}

QCoro::Task<QJsonObject> callAt(QUrl base, AuthorisedHttp http, FunctionCall call)
{
    if (!isSecure(base))
        throw Error(QStringLiteral("%1: the functions host must be an https address.").arg(call.name));
    HttpRequest request;
    request.method = call.method;
    QUrl url = base;
    url.setPath(base.path() + u'/' + call.name);
    if (call.method == "GET")
        url.setQuery(call.query);
    else
        request.body = QJsonDocument(call.body).toJson(QJsonDocument::Compact);
    request.url = url;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.headers.append(call.extraHeaders);
    request.idleTimeoutMs = call.timeoutMs;
    request.totalTimeoutMs = call.timeoutMs;

    HttpResponse response;
    try {
        response = co_await http.send(std::move(request), AuthorisedHttp::SignIn::Required);
    } catch (const AuthError& e) {
        if (e.code() == AuthError::Code::NotSignedIn)
            throw Error(call.notSignedInMessage);
        throw;
    } catch (const TransportError& e) {
        const QString message = QStringLiteral("%1: %2").arg(call.name, e.message());
        // Carries status 0 and an empty body. FunctionCallError is a ServiceError, so a caller
        // that tells them apart must catch it first.
        if (e.kind() == TransportError::Kind::Timeout)
            throw FunctionCallError(message, FunctionCallError::Kind::TimedOut);
        throw ServiceError(message);
    }
    // A status of 302 fails a call that reads its answer, but counts as done for one that does
    // not.
    const bool accepted = call.readsAnswer ? response.status >= 200 && response.status <= 299 : response.status < 400;
    if (!accepted) {
        const QString text = failureText(response.body);
        throw FunctionCallError(QStringLiteral("%1 failed (HTTP %2)%3")
                                    .arg(call.name)
                                    .arg(response.status)
                                    .arg(text.isEmpty() ? QString() : QStringLiteral(": ") + text),
            FunctionCallError::Kind::Refused, response.status, response.body);
    }
    if (!call.readsAnswer)
        co_return QJsonObject();
    if (response.body.trimmed().isEmpty())
        co_return QJsonObject();
    const QJsonDocument doc = QJsonDocument::fromJson(response.body);
    if (!doc.isObject())
        throw ServiceError(QStringLiteral("%1 sent an answer that cannot be read.").arg(call.name));
    co_return doc.object();
}

} // namespace

HttpsCloudFunctions::HttpsCloudFunctions(const QString& host, QNetworkAccessManager& network, IdTokenSource tokens)
    : base_(baseOf(host)), http_(network, std::move(tokens))
{
}

QCoro::Task<QJsonObject> HttpsCloudFunctions::call(FunctionCall call)
{
    // callAt takes its arguments by value, so the suspended coroutine works on its own copies of
    // base_ and http_, not on this object's members.
    return callAt(base_, http_, std::move(call));
}

} // namespace ravelin::platform
