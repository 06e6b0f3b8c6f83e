/*
 * Defines the holders for the business details and the work-claim limit, each tied to its row in
 * the header, and the functions that the store address and claim rows use to normalise a value.
 */
#include "providers/kernel_settings.h"

#include "utils/store_url.h"

#include <algorithm>

namespace ravelin {

using namespace kernel_settings;

QString kernel_settings::storeUrlOf(QString typed) { return normaliseStoreUrl(typed); }

// A typed 0 or -5 becomes 1, while 30 stays 30.
qint64 kernel_settings::staleMinutesOf(qint64 typed) { return std::max<qint64>(typed, 1); }

const state::NotifierProvider<TextSetting> vatNumberProvider =
    settingProvider<TextSetting>("vatNumberProvider", kVatNumber);
const state::NotifierProvider<TextSetting> businessAddressProvider =
    settingProvider<TextSetting>("businessAddressProvider", kBusinessAddress);
const state::NotifierProvider<IntegerSetting> workClaimStaleMinutesProvider =
    settingProvider<IntegerSetting>("workClaimStaleMinutesProvider", kWorkClaimStaleMinutes);

} // namespace ravelin
