#include "providers/config_provider.h"

#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/config_push_hook.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"
#include "utils/store_url.h"

namespace ravelin {

const state::NotifierProvider<ConfigNotifier> configProvider(QStringLiteral("configProvider"));

QCoro::Task<std::optional<AppCredentials>> ConfigNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    const auto preferences = ref.read(preferencesProvider);
    const auto secrets = ref.read(secureStoreProvider);
    AppCredentials credentials;
    credentials.storeUrl = preferences->getString(kStoreUrlKey).value_or(QString());
    credentials.accessToken = (co_await secrets->read(kAccessTokenKey)).value_or(QString());
    credentials.anthropicKey = (co_await secrets->read(kAnthropicKeyKey)).value_or(QString());
    if (!credentials.isConfigured())
        co_return std::nullopt;
    co_return credentials;
}

QCoro::Task<> ConfigNotifier::save(QString accessToken, QString storeUrl)
{
    QPointer<ConfigNotifier> self(this);
    state::ProviderContainer& container = *container_;
    const QString url = normaliseStoreUrl(storeUrl);
    // The token first: when the secure store refuses it, the address stays as it was too.
    const auto secrets = container.read(secureStoreProvider);
    co_await secrets->write(kAccessTokenKey, accessToken);
    container.read(preferencesProvider)->setString(kStoreUrlKey, url);
    if (!self)
        co_return;
    const auto* current = state().valueOrNull();
    const QString anthropicKey = current && current->has_value() ? (*current)->anthropicKey : QString();
    supersedeLoad();
    setData(AppCredentials{url, accessToken, anthropicKey});
    const auto hook = container.read(configPushHookProvider);
    hook->pushPref(kStoreUrlKey, url);
    hook->pushPref(kAccessTokenKey, accessToken);
}

QCoro::Task<> ConfigNotifier::saveAnthropicKey(QString key)
{
    QPointer<ConfigNotifier> self(this);
    state::ProviderContainer& container = *container_;
    const auto secrets = container.read(secureStoreProvider);
    if (key.isEmpty())
        co_await secrets->remove(kAnthropicKeyKey);
    else
        co_await secrets->write(kAnthropicKeyKey, key);
    if (!self)
        co_return;
    if (const auto* current = state().valueOrNull(); current && current->has_value()) {
        AppCredentials next = **current;
        next.anthropicKey = key;
        supersedeLoad();
        setData(next);
    }
    container.read(configPushHookProvider)->pushPref(kAnthropicKeyKey, key);
}

} // namespace ravelin
