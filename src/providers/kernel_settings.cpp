#include "providers/kernel_settings.h"

#include "utils/store_url.h"

namespace ravelin {

using namespace kernel_settings;

QString kernel_settings::storeUrlOf(QString typed) { return normaliseStoreUrl(typed); }

const state::NotifierProvider<TextSetting> vatNumberProvider =
    settingProvider<TextSetting>("vatNumberProvider", kVatNumber);
const state::NotifierProvider<TextSetting> businessAddressProvider =
    settingProvider<TextSetting>("businessAddressProvider", kBusinessAddress);

} // namespace ravelin
