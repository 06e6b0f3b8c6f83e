#pragma once

#include "platform/cloud/id_token_source.h"
#include "platform/http_client.h"

#include <memory>

class QNetworkAccessManager;

namespace ravelin::platform {

// HTTP calls made as the signed-in account: the ID token goes in the "Authorization"
// header after the scheme ("Bearer", or "Firebase" for file storage). An answer 401
// means the token was refused, so a fresh one is fetched once and the call sent again.
// The token is never written anywhere but the header.
class AuthorisedHttp {
public:
    enum class SignIn {
        Required, // without a signed-in account the call fails with the token source's AuthError
        Optional, // without one the call goes out with no token
    };

    AuthorisedHttp(QNetworkAccessManager& network, IdTokenSource tokens, QByteArray scheme = "Bearer");

    QCoro::Task<HttpResponse> send(HttpRequest request, SignIn signIn) const;

    // Shared with calls still running, so that they outlive this object.
    struct State;

private:
    std::shared_ptr<const State> state_;
};

} // namespace ravelin::platform
