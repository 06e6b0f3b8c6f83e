#include "providers/kernel_settings.h"

#include "providers/area_settings.h"
#include "providers/branding_provider.h"
#include "providers/config_provider.h"
#include "utils/store_url.h"

namespace ravelin {

using namespace kernel_settings;

QString kernel_settings::storeUrlOf(QString typed) { return normaliseStoreUrl(typed); }

const state::NotifierProvider<TextSetting> vatNumberProvider =
    settingProvider<TextSetting>("vatNumberProvider", kVatNumber);
const state::NotifierProvider<TextSetting> businessAddressProvider =
    settingProvider<TextSetting>("businessAddressProvider", kBusinessAddress);

void addKernelSettings(AreaSettings& settings)
{
    settings.add<configProvider>(kStoreUrl);
    settings.add<configProvider>(kAccessToken);
    settings.add<configProvider>(kAnthropicKey);
    settings.addUnheld(kOAuthClientId);
    settings.addUnheld(kOAuthClientSecret);
    settings.add<brandingProvider>(kShopName);
    settings.add<brandingProvider>(kPrimaryColor);
    settings.add<brandingProvider>(kSecondaryColor);
    settings.add<vatNumberProvider>(kVatNumber);
    settings.add<businessAddressProvider>(kBusinessAddress);
}

} // namespace ravelin
