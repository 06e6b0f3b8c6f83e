/*
 * Loads the key from the secure store and saves it in a fixed order: store, then current value,
 * then shared configuration. An error thrown by the store ends the save before the value changes
 * or anything is pushed.
 */
#include "providers/lookup/prices_api_key_provider.h"

#include "platform/secure_store.h"
#include "providers/config_push_hook.h"
#include "providers/lookup/lookup_settings.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

using lookup_settings::kPricesApiKey;

const state::NotifierProvider<PricesApiKeyNotifier> pricesApiKeyProvider(QStringLiteral("pricesApiKeyProvider"));

QCoro::Task<QString> PricesApiKeyNotifier::load(state::Ref& ref)
{
    // Kept for save, which gets no Ref and dereferences this pointer, so load must have started
    // first.
    container_ = &ref.container();
    const auto secrets = ref.read(secureStoreProvider);
    co_return (co_await secrets->read(kPricesApiKey.key)).value_or(QString());
}

QCoro::Task<> PricesApiKeyNotifier::save(QString key)
{
    // The notifier may be destroyed while the store is working; this pointer then turns null and
    // no member is touched.
    QPointer<PricesApiKeyNotifier> self(this);
    state::ProviderContainer& container = *container_;
    const QString trimmed = kPricesApiKey.normalised(key);
    const auto secrets = container.read(secureStoreProvider);
    // A key of spaces only trims to empty and so removes the entry.
    if (trimmed.isEmpty())
        co_await secrets->remove(kPricesApiKey.key);
    else
        co_await secrets->write(kPricesApiKey.key, trimmed);
    if (!self)
        co_return;
    supersedeLoad();
    setData(trimmed);
    container.read(configPushHookProvider)->pushSetting(kPricesApiKey, trimmed);
}

} // namespace ravelin
