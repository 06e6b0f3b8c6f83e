/*
 * Gathers stored settings into one PulledSettings, first the plain preferences and then, one after
 * the other, the two secrets, which are awaited. A key with no stored value becomes an empty
 * string.
 */
#include "screens/settings/pulled_settings.h"

#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/kernel_settings.h"
#include "providers/stock/stock_settings.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin::settings {

using namespace kernel_settings;

QCoro::Task<PulledSettings> readPulledSettings(state::ProviderContainer& container)
{
    // The container is used only before the first co_await. The shared pointers live in the
    // coroutine's frame and keep both stores alive while a read is suspended.
    const std::shared_ptr<platform::Preferences> prefs = container.read(preferencesProvider);
    const std::shared_ptr<platform::SecureStore> secrets = container.read(secureStoreProvider);
    const auto text = [&prefs](const QString& key) { return prefs->getString(key).value_or(QString()); };
    PulledSettings pulled;
    pulled.storeUrl = text(kStoreUrl.key);
    pulled.shopName = text(kShopName.key);
    pulled.primaryColour = text(kPrimaryColor.key);
    pulled.accentColour = text(kSecondaryColor.key);
    pulled.vatNumber = text(kVatNumber.key);
    pulled.businessAddress = text(kBusinessAddress.key);
    pulled.notificationEmails = text(stock_settings::kNotificationEmails.key);
    pulled.accessToken = (co_await secrets->read(kAccessToken.key)).value_or(QString());
    pulled.aiKey = (co_await secrets->read(kAnthropicKey.key)).value_or(QString());
    co_return pulled;
}

} // namespace ravelin::settings
