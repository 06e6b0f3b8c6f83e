#include "platform/cloud/authorised_http.h"

#include "platform/auth/auth_service.h"
#include "platform/crash_log.h"

namespace ravelin::platform {

struct AuthorisedHttp::State {
    // Sending changes nothing in the client; its send() is simply not const.
    mutable HttpClient http;
    IdTokenSource tokens;
    QByteArray scheme;
};

AuthorisedHttp::AuthorisedHttp(QNetworkAccessManager& network, IdTokenSource tokens, QByteArray scheme)
    : state_(std::make_shared<const State>(State{HttpClient(network), std::move(tokens), std::move(scheme)}))
{
}

namespace {

// The token, or an empty text when nobody is signed in and that is allowed.
QCoro::Task<QString> tokenFor(
    std::shared_ptr<const AuthorisedHttp::State> state, bool refresh, AuthorisedHttp::SignIn signIn)
{
    try {
        QString token = co_await state->tokens(refresh);
        CrashLog::addSecret(token);
        co_return token;
    } catch (const AuthError& e) {
        if (e.code() != AuthError::Code::NotSignedIn || signIn == AuthorisedHttp::SignIn::Required)
            throw;
    }
    co_return QString();
}

HttpRequest withToken(HttpRequest request, const QByteArray& scheme, const QString& token)
{
    if (!token.isEmpty())
        request.credentials.append(qMakePair(QByteArray("Authorization"), scheme + ' ' + token.toUtf8()));
    return request;
}

QCoro::Task<HttpResponse> sendAs(
    std::shared_ptr<const AuthorisedHttp::State> state, HttpRequest request, AuthorisedHttp::SignIn signIn)
{
    const QString token = co_await tokenFor(state, false, signIn);
    HttpResponse response = co_await state->http.send(withToken(request, state->scheme, token));
    if (response.status != 401 || token.isEmpty())
        co_return response;
    // The token was refused (expired early, or revoked): one fresh token, one more try.
    const QString fresh = co_await tokenFor(state, true, AuthorisedHttp::SignIn::Required);
    co_return co_await state->http.send(withToken(std::move(request), state->scheme, fresh));
}

} // namespace

QCoro::Task<HttpResponse> AuthorisedHttp::send(HttpRequest request, SignIn signIn) const
{
    return sendAs(state_, std::move(request), signIn);
}

} // namespace ravelin::platform
