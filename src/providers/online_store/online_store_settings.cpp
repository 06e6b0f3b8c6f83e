/*
 * Loads and stores the bar filter and the auto-refresh interval, and joins each settings row to
 * its holder. The bar filter passes through its codec as a whole number, and both ways in, from
 * preferences and from a plain value, are clamped by nearestMode.
 */
#include "providers/online_store/online_store_settings.h"

#include "platform/preferences.h"
#include "providers/area_settings.h"

#include <algorithm>

namespace ravelin {

using namespace online_store_settings;
using platform::Preferences;

namespace {
// An index of -1 gives mode 0 and 7 gives mode 2. A mode numbered above 2 would load as 2 unless
// this bound grows with it.
BrindleBarMode nearestMode(qint64 index) { return BrindleBarMode(std::clamp<qint64>(index, 0, 2)); }
} // namespace

std::optional<BrindleBarMode> SettingCodec<BrindleBarMode>::load(const Preferences& prefs, const QString& key)
{
    return nearestMode(prefs.getInt(key).value_or(0));
}

void SettingCodec<BrindleBarMode>::store(Preferences& prefs, const QString& key, const BrindleBarMode& value)
{
    // The enumerator's number is what is kept, so renumbering the modes would change the meaning
    // of settings already stored.
    prefs.setInt(key, qint64(value));
}

BrindleBarMode SettingCodec<BrindleBarMode>::fromValue(const QVariant& value) { return nearestMode(value.toLongLong()); }

const state::NotifierProvider<BrindleBarModeNotifier> brindleBarModeProvider =
    settingProvider<BrindleBarModeNotifier>("brindleBarModeProvider", kBrindleBarMode);
const state::NotifierProvider<IntegerSetting> productAutoRefreshHoursProvider =
    settingProvider<IntegerSetting>("productAutoRefreshHoursProvider", kProductAutoRefreshHours);

void addOnlineStoreSettings(AreaSettings& settings)
{
    settings.add<brindleBarModeProvider>(kBrindleBarMode);
    settings.add<productAutoRefreshHoursProvider>(kProductAutoRefreshHours);
}

} // namespace ravelin
