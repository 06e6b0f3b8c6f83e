/*
 * Holds the parts of Setting that do not depend on its value type: reaching the preferences,
 * handing a change to the push hook, and reporting failures.
 */
#include "providers/setting_notifier.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "providers/background_failures.h"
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
    // Works only when called from inside a catch block, since the message comes from the exception
    // being handled.
    platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("setting:") + key);
}

void reportSettingSaveFailure(state::ProviderContainer& container, const SettingRow& row, const QString& key)
{
    const QString error = errorMessage(std::current_exception());
    platform::CrashLog::record(error, QString(), QStringLiteral("setting:") + key);
    // A row without a label is named by its key, so a failed save of kMonitorInterval is shown as
    // "sales_monitor_interval".
    const QString name = row.label.isEmpty() ? key : QString(row.label);
    container.notifier(backgroundFailuresProvider)
        .report(QStringLiteral("The setting \"%1\" could not be saved: %2").arg(name, error));
}

} // namespace ravelin::detail
