#include "providers/setting_notifier.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/config_push_hook.h"
#include "providers/platform_providers.h"

namespace ravelin::detail {

platform::Preferences& settingPreferences(state::ProviderContainer& container)
{
    return *container.read(preferencesProvider);
}

void pushSetting(state::ProviderContainer& container, const SettingRow& row, const QVariant& value)
{
    container.read(configPushHookProvider)->pushSetting(row, value);
}

void recordSettingFailure(const QString& key)
{
    platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("setting:") + key);
}

} // namespace ravelin::detail
