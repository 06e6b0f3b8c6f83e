#pragma once

#include "platform/box_store.h"
#include "platform/document_store/document_store.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/device_providers.h"
#include "providers/online_store/shopify_transport_provider.h"
#include "providers/platform_providers.h"
#include "state/provider.h"

#include <QDateTime>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

namespace ravelin::test {

// What one device of the shop runs on in the bar's tests: its own preferences, secrets
// and boxes, its instance of the shared document store, the fake online store at
// `storeUrl` (whose waits return at once) and the test's clock.
inline std::vector<state::ProviderOverride> shopDeviceOverrides(std::shared_ptr<platform::Preferences> prefs,
    std::shared_ptr<platform::SecureStore> secrets, std::shared_ptr<platform::DocumentStore> documents,
    platform::BoxStore* boxes, const QUrl& storeUrl, std::function<QDateTime()> clock)
{
    ShopifyTransport transport;
    transport.baseUrl = storeUrl;
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    return {
        state::overrideWithValue(preferencesProvider, std::move(prefs)),
        state::overrideWithValue(secureStoreProvider, std::move(secrets)),
        state::overrideWithValue(documentStoreProvider, std::move(documents)),
        state::overrideWithValue(boxStoreProvider, boxes),
        state::overrideWithValue(shopifyTransportProvider, transport),
        state::overrideWithValue(clockProvider, std::move(clock)),
    };
}

} // namespace ravelin::test
