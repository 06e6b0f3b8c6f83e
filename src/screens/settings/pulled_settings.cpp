#include "screens/settings/pulled_settings.h"

#include "platform/preferences.h"
#include "platform/secure_store.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "providers/device_settings.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin::settings {

QCoro::Task<PulledSettings> readPulledSettings(state::ProviderContainer& container)
{
    const std::shared_ptr<platform::Preferences> prefs = container.read(preferencesProvider);
    const std::shared_ptr<platform::SecureStore> secrets = container.read(secureStoreProvider);
    const auto text = [&prefs](const QString& key) { return prefs->getString(key).value_or(QString()); };
    PulledSettings pulled;
    pulled.storeUrl = text(ConfigNotifier::kStoreUrlKey);
    pulled.shopName = text(BrandingNotifier::kShopNameKey);
    pulled.primaryColour = text(BrandingNotifier::kPrimaryColorKey);
    pulled.accentColour = text(BrandingNotifier::kSecondaryColorKey);
    pulled.vatNumber = text(container.notifier(vatNumberProvider).key());
    pulled.businessAddress = text(container.notifier(businessAddressProvider).key());
    pulled.notificationEmails = text(container.notifier(stockTakeNotificationEmailsProvider).key());
    pulled.accessToken = (co_await secrets->read(ConfigNotifier::kAccessTokenKey)).value_or(QString());
    pulled.aiKey = (co_await secrets->read(ConfigNotifier::kAnthropicKeyKey)).value_or(QString());
    co_return pulled;
}

} // namespace ravelin::settings
