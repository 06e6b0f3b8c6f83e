#pragma once

#include "state/provider.h"

#include <QLatin1String>

#include <qcoro/qcorotask.h>

#include <memory>

namespace ravelin::platform {
class SecureStore;
}

namespace ravelin {

// This device's connection to HMRC: the tokens of its sign-in, kept in the secure
// store. The sign-in itself is not part of this version, so a device is connected
// only when it holds a token from elsewhere.
class HmrcOAuthService {
public:
    static constexpr QLatin1String kAccessTokenKey{"hmrc_access_token"};
    static constexpr QLatin1String kRefreshTokenKey{"hmrc_refresh_token"};
    static constexpr QLatin1String kTokenExpiryKey{"hmrc_token_expiry"};

    explicit HmrcOAuthService(std::shared_ptr<platform::SecureStore> secrets);

    // Deletes the stored tokens from this device; nothing is sent to HMRC.
    QCoro::Task<> revokeTokens() const;

private:
    std::shared_ptr<platform::SecureStore> secrets_;
};

extern const state::Provider<std::shared_ptr<HmrcOAuthService>> hmrcOAuthServiceProvider;

// Whether this device holds a non-empty HMRC access token; invalidate it to read again.
extern const state::FutureProvider<bool> hmrcConnectionStatusProvider;

} // namespace ravelin
