#include "support/core/second_device.h"

#include "platform/memory_secure_store.h"
#include "platform/preferences.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_client_provider.h"
#include "providers/platform_providers.h"
#include "providers/store_id_provider.h"
#include "support/wait.h"

namespace ravelin::test {

state::ProviderContainer& SecondDevice::start(Setup setup)
{
    if (container_)
        return *container_;
    boxes_.init(home_.path());
    for (const QString& box : setup.boxes)
        await(boxes_.open(box));
    std::vector<state::ProviderOverride> overrides{
        state::overrideWithValue(preferencesProvider,
            std::make_shared<platform::Preferences>(home_.filePath(QStringLiteral("prefs.ini")))),
        state::overrideWithValue<std::shared_ptr<platform::SecureStore>>(
            secureStoreProvider, std::make_shared<platform::MemorySecureStore>()),
        state::overrideWithValue<std::shared_ptr<platform::DocumentStore>>(documentStoreProvider, std::move(setup.store)),
        state::overrideWithValue(boxStoreProvider, &boxes_),
        state::overrideWithValue(storeIdProvider, std::move(setup.storeId)),
        state::overrideWithValue(deviceIdProvider, QStringLiteral("device-2")),
        state::overrideWithValue<std::function<QDateTime()>>(clockProvider, std::move(setup.clock)),
    };
    if (setup.client)
        overrides.push_back(state::overrideWithValue(shopifyClientProvider, std::move(setup.client)));
    std::move(setup.extra.begin(), setup.extra.end(), std::back_inserter(overrides));
    container_ = std::make_unique<state::ProviderContainer>(std::move(overrides));
    return *container_;
}

} // namespace ravelin::test
