/*
 * Moves setting values between their C++ types and the device preferences, one load and store pair
 * per type. Setting calls these through SettingRules: a load that returns nothing leaves the
 * default showing, while a returned value replaces it.
 */
#include "providers/setting_codec.h"

#include "platform/document_store/field_value.h"
#include "platform/preferences.h"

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
    // Always returns a value, so an absent key replaces even a non-empty default of the row with
    // "" once loaded. A holder that needs otherwise can be given another load through
    // settingProvider()'s adjust.
    return prefs.getString(key).value_or(QString());
}
void SettingCodec<QString>::store(Preferences& prefs, const QString& key, const QString& value)
{
    prefs.setString(key, value);
}

std::optional<std::optional<QString>> SettingCodec<std::optional<QString>>::load(
    const Preferences& prefs, const QString& key)
{
    // The outer optional is always filled and only the inner one says whether a text exists, so
    // Setting takes an absent key as a loaded "none".
    return std::optional<std::optional<QString>>(prefs.getString(key));
}
void SettingCodec<std::optional<QString>>::store(
    Preferences& prefs, const QString& key, const std::optional<QString>& value)
{
    // Removing the key keeps "none" distinct from an empty text: a stored "" loads back as "", a
    // removed key as none.
    if (value)
        prefs.setString(key, *value);
    else
        prefs.remove(key);
}
QVariant SettingCodec<std::optional<QString>>::toValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : platform::FieldValue::null();
}

} // namespace ravelin
