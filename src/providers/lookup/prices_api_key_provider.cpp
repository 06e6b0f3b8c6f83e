#include "providers/lookup/prices_api_key_provider.h"

#include "platform/secure_store.h"
#include "providers/config_push_hook.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<PricesApiKeyNotifier> pricesApiKeyProvider(QStringLiteral("pricesApiKeyProvider"));

QCoro::Task<QString> PricesApiKeyNotifier::load(state::Ref& ref)
{
    container_ = &ref.container();
    const auto secrets = ref.read(secureStoreProvider);
    co_return (co_await secrets->read(kKey)).value_or(QString());
}

QCoro::Task<> PricesApiKeyNotifier::save(QString key)
{
    QPointer<PricesApiKeyNotifier> self(this);
    state::ProviderContainer& container = *container_;
    const QString trimmed = key.trimmed();
    const auto secrets = container.read(secureStoreProvider);
    if (trimmed.isEmpty())
        co_await secrets->remove(kKey);
    else
        co_await secrets->write(kKey, trimmed);
    if (!self)
        co_return;
    supersedeLoad();
    setData(trimmed);
    container.read(configPushHookProvider)->pushPref(kKey, trimmed);
}

} // namespace ravelin
