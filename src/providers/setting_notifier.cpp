#include "providers/setting_notifier.h"

#include "platform/crash_log.h"
#include "platform/document_store/field_value.h"
#include "platform/error.h"
#include "platform/preferences.h"
#include "providers/config_push_hook.h"
#include "providers/platform_providers.h"

namespace ravelin::detail {

platform::Preferences& settingPreferences(state::ProviderContainer& container)
{
    return *container.read(preferencesProvider);
}

void pushSetting(state::ProviderContainer& container, const QString& key, const QVariant& value)
{
    container.read(configPushHookProvider)->pushPref(key, value);
}

void recordSettingFailure(const QString& key)
{
    platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("setting:") + key);
}

void settingKindMismatch(const SettingRow& row)
{
    qFatal("The setting %s is held as another kind than its row of the settings table gives", row.key.data());
}

} // namespace ravelin::detail

namespace ravelin {

using platform::Preferences;

std::optional<bool> SettingCodec<bool>::load(const Preferences& prefs, const QString& key)
{
    return prefs.getBool(key);
}
void SettingCodec<bool>::store(Preferences& prefs, const QString& key, const bool& value)
{
    prefs.setBool(key, value);
}

std::optional<qint64> SettingCodec<qint64>::load(const Preferences& prefs, const QString& key)
{
    return prefs.getInt(key);
}
void SettingCodec<qint64>::store(Preferences& prefs, const QString& key, const qint64& value)
{
    prefs.setInt(key, value);
}

std::optional<double> SettingCodec<double>::load(const Preferences& prefs, const QString& key)
{
    return prefs.getDouble(key);
}
void SettingCodec<double>::store(Preferences& prefs, const QString& key, const double& value)
{
    prefs.setDouble(key, value);
}

std::optional<QString> SettingCodec<QString>::load(const Preferences& prefs, const QString& key)
{
    return prefs.getString(key).value_or(QString());
}
void SettingCodec<QString>::store(Preferences& prefs, const QString& key, const QString& value)
{
    prefs.setString(key, value);
}

std::optional<std::optional<QString>> SettingCodec<std::optional<QString>>::load(
    const Preferences& prefs, const QString& key)
{
    return std::optional<std::optional<QString>>(prefs.getString(key));
}
void SettingCodec<std::optional<QString>>::store(
    Preferences& prefs, const QString& key, const std::optional<QString>& value)
{
    if (value)
        prefs.setString(key, *value);
    else
        prefs.remove(key);
}
QVariant SettingCodec<std::optional<QString>>::push(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : platform::FieldValue::null();
}

} // namespace ravelin
