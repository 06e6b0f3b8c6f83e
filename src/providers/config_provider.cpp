/*
 * Loads the store address and two secrets into one credentials value and writes changes back. Both
 * save methods keep one order: store, check that the notifier still lives, set the value, push it
 * to the shared configuration. They use container_, which load() sets, so a load must have started
 * before either is called.
 */
#include "providers/config_provider.h"

#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/config_push_hook.h"
#include "providers/kernel_settings.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

using namespace kernel_settings;

const state::NotifierProvider<ConfigNotifier> configProvider(QStringLiteral("configProvider"));

QCoro::Task<std::optional<AppCredentials>> ConfigNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    const auto preferences = ref.read(preferencesProvider);
    const auto secrets = ref.read(secureStoreProvider);
    AppCredentials credentials;
    credentials.storeUrl = preferences->getString(kStoreUrl.key).value_or(QString());
    credentials.accessToken = (co_await secrets->read(kAccessToken.key)).value_or(QString());
    credentials.anthropicKey = (co_await secrets->read(kAnthropicKey.key)).value_or(QString());
    // The value is none as a whole here, so an AI key that was read is not given on its own.
    if (!credentials.isConfigured())
        co_return std::nullopt;
    co_return credentials;
}

QCoro::Task<> ConfigNotifier::save(QString accessToken, QString storeUrl)
{
    QPointer<ConfigNotifier> self(this);
    state::ProviderContainer& container = *container_;
    const QString url = kStoreUrl.normalised(storeUrl);
    // The token first: when the secure store refuses it, the address stays as it was too.
    const auto secrets = container.read(secureStoreProvider);
    co_await secrets->write(kAccessToken.key, accessToken);
    container.read(preferencesProvider)->setString(kStoreUrl.key, url);
    // What was stored stays stored when the notifier went away during the write; the state and the
    // push are skipped.
    if (!self)
        co_return;
    const auto* current = state().valueOrNull();
    // The record is replaced whole below, so the AI key it already holds has to be carried over.
    const QString anthropicKey = current && current->has_value() ? (*current)->anthropicKey : QString();
    // A load still under way could otherwise end later and put back the values it read before this
    // write.
    supersedeLoad();
    setData(AppCredentials{url, accessToken, anthropicKey});
    const auto hook = container.read(configPushHookProvider);
    hook->pushSetting(kStoreUrl, url);
    hook->pushSetting(kAccessToken, accessToken);
}

QCoro::Task<> ConfigNotifier::saveAnthropicKey(QString key)
{
    QPointer<ConfigNotifier> self(this);
    state::ProviderContainer& container = *container_;
    const auto secrets = container.read(secureStoreProvider);
    if (key.isEmpty())
        co_await secrets->remove(kAnthropicKey.key);
    else
        co_await secrets->write(kAnthropicKey.key, key);
    if (!self)
        co_return;
    // Without credentials in the state there is no record to put the key in; it is then stored and
    // pushed only.
    if (const auto* current = state().valueOrNull(); current && current->has_value()) {
        AppCredentials next = **current;
        next.anthropicKey = key;
        supersedeLoad();
        setData(next);
    }
    // An empty key is pushed too, so that a removal is shared like a change.
    container.read(configPushHookProvider)->pushSetting(kAnthropicKey, key);
}

} // namespace ravelin
