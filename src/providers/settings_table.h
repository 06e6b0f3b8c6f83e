#pragma once

#include "state/provider_container.h"

#include <QLatin1String>
#include <QVariant>

#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace ravelin {

class AreaSettings;

// The kind of value a setting holds, on the device and in the store configuration
// document. Applying a value of the document takes only that kind: a non-empty text,
// true or false, an integer (never 120.0), or for a fraction any number.
enum class SettingKind { Text, Flag, Whole, Fraction };

// Whether a setting leaves this device: never; written to the store configuration as
// soon as it changes; or only with a full upload. Every shared setting is applied when
// the document arrives.
enum class Sharing { Device, Pushed, UploadOnly };

// Where the device keeps its copy.
enum class DeviceCopy { Preference, SecureStore };

// Reloads the state holder that shows a setting.
using SettingReload = void (*)(state::ProviderContainer&);

template <const auto& Holder>
void reloadHolder(state::ProviderContainer& container)
{
    container.invalidate(Holder);
}

// One setting: its key on the device, kind and default; whether it is shared, under
// which field of the store configuration document; and the label the settings screen
// gives it. The default is also what a full upload writes while the device holds no
// value, unless the row is left out of an upload then. A secret is never written to
// the configuration document itself (see StoreCloudConfigNotifier). Each area declares
// its rows once, in its settings header, and adds them to the area registry with
// their holders (AreaSettings).
struct SettingRow {
    QLatin1String key;
    SettingKind kind = SettingKind::Text;
    // The default of a flag (0 or 1), a whole number or a fraction.
    double defaultNumber = 0;
    // The default of a text.
    QLatin1String defaultText;
    Sharing sharing = Sharing::Device;
    QLatin1String field;
    DeviceCopy copy = DeviceCopy::Preference;
    bool uploadWhenAbsent = true;
    bool secret = false;
    // Empty where the settings screen gives the setting no label of its own.
    QLatin1String label;

    bool shared() const { return sharing != Sharing::Device; }
    // The default as a value of the row's kind.
    QVariant defaultValue() const;

    static constexpr SettingRow flag(QLatin1String key, bool fallback, Sharing sharing, const char* field = "")
    {
        return {key, SettingKind::Flag, fallback ? 1.0 : 0.0, {}, sharing, QLatin1String(field)};
    }
    static constexpr SettingRow whole(QLatin1String key, qint64 fallback, Sharing sharing, const char* field = "")
    {
        return {key, SettingKind::Whole, double(fallback), {}, sharing, QLatin1String(field)};
    }
    static constexpr SettingRow fraction(QLatin1String key, double fallback, Sharing sharing, const char* field = "")
    {
        return {key, SettingKind::Fraction, fallback, {}, sharing, QLatin1String(field)};
    }
    static constexpr SettingRow text(QLatin1String key, const char* fallback, Sharing sharing, const char* field = "")
    {
        return {key, SettingKind::Text, 0, QLatin1String(fallback), sharing, QLatin1String(field)};
    }
    // A pushed text kept in the secure store.
    static constexpr SettingRow secured(QLatin1String key, const char* field)
    {
        return {key, SettingKind::Text, 0, {}, Sharing::Pushed, QLatin1String(field), DeviceCopy::SecureStore};
    }
    // A pushed secret, kept in the secure store.
    static constexpr SettingRow confidential(QLatin1String key, const char* field)
    {
        SettingRow row = secured(key, field);
        row.secret = true;
        return row;
    }
    // The row, left out of a full upload while the device holds no value.
    constexpr SettingRow leftOutWhenAbsent() const
    {
        SettingRow row = *this;
        row.uploadWhenAbsent = false;
        return row;
    }
    constexpr SettingRow labelled(const char* text) const
    {
        SettingRow row = *this;
        row.label = QLatin1String(text);
        return row;
    }
};

// A row with the type its holder keeps the value as, and the normaliser every value
// passes before it is kept: one set on this device, and one applied from the store
// configuration alike.
template <typename T>
struct SettingRowOf : SettingRow {
    using Normaliser = T (*)(T);

    constexpr SettingRowOf(SettingRow row, Normaliser normalise = nullptr) : SettingRow(row), normalise(normalise) {}

    T normalised(T value) const { return normalise ? normalise(std::move(value)) : value; }

    Normaliser normalise = nullptr;
};

namespace detail {
// Ends the program: a row was added twice, or held as another kind than it gives, which
// is a fault of the build.
[[noreturn]] void settingRowFault(const SettingRow& row, const char* fault);
} // namespace detail

// The normaliser of a text kept without the blanks around it.
QString trimmedText(QString text);

using SettingsTable = std::span<const SettingRow>;

// The row of a key; none when the table has no such key.
const SettingRow* findSetting(SettingsTable table, QStringView key);
// The document field of a pushed setting, or nothing when the key is not pushed.
std::optional<QLatin1String> pushedField(SettingsTable table, QStringView key);
// Whether a document field is that of a shared secret.
bool isSecretField(SettingsTable table, QStringView field);

} // namespace ravelin
