/*
 * Removes this device's HMRC tokens and tells whether it holds one, both through the secure store.
 */
#include "providers/accounting/hmrc_connection_provider.h"

#include "platform/secure_store.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

HmrcOAuthService::HmrcOAuthService(std::shared_ptr<platform::SecureStore> secrets) : secrets_(std::move(secrets)) {}

QCoro::Task<> HmrcOAuthService::revokeTokens() const
{
    static constexpr QLatin1String kKeys[] = {kAccessTokenKey, kRefreshTokenKey, kTokenExpiryKey};
    // This copy keeps the store alive across the waits, even if the service itself is destroyed.
    const std::shared_ptr<platform::SecureStore> secrets = secrets_;
    // The access token goes first, so if a later removal throws, the status provider already finds
    // no token.
    for (const QLatin1String key : kKeys)
        co_await secrets->remove(key);
}

const state::Provider<std::shared_ptr<HmrcOAuthService>> hmrcOAuthServiceProvider(
    QStringLiteral("hmrcOAuthServiceProvider"),
    [](state::Ref& ref) { return std::make_shared<HmrcOAuthService>(ref.read(secureStoreProvider)); });

const state::FutureProvider<bool> hmrcConnectionStatusProvider(
    QStringLiteral("hmrcConnectionStatusProvider"), [](state::Ref& ref) -> QCoro::Task<bool> {
        const std::shared_ptr<platform::SecureStore> secrets = ref.read(secureStoreProvider);
        // The store is passed as a parameter, which the coroutine's frame copies; a capture would
        // die with the temporary lambda at the first suspension.
        return [](std::shared_ptr<platform::SecureStore> secrets) -> QCoro::Task<bool> {
            const std::optional<QString> token = co_await secrets->read(HmrcOAuthService::kAccessTokenKey);
            co_return token && !token->isEmpty();
        }(secrets);
    });

} // namespace ravelin
