#pragma once

#include "providers/settings_table.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace ravelin::platform {
class Preferences;
}

namespace ravelin {

// How a holder's value of type T is kept: its row's kind, its default taken from the
// row, how it loads from and is stored in the preferences, and how it is given as a
// value of the row's kind (what is pushed) and read from one (what is applied). The
// holders of other types give their own beside their rows.
template <typename T>
struct SettingCodec;

template <>
struct SettingCodec<bool> {
    static constexpr SettingKind kind = SettingKind::Flag;
    static bool defaultOf(const SettingRow& row) { return row.defaultNumber != 0; }
    static std::optional<bool> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const bool& value);
    static QVariant toValue(const bool& value) { return value; }
    static bool fromValue(const QVariant& value) { return value.toBool(); }
};

template <>
struct SettingCodec<qint64> {
    static constexpr SettingKind kind = SettingKind::Whole;
    static qint64 defaultOf(const SettingRow& row) { return qint64(row.defaultNumber); }
    static std::optional<qint64> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const qint64& value);
    static QVariant toValue(const qint64& value) { return value; }
    static qint64 fromValue(const QVariant& value) { return value.toLongLong(); }
};

template <>
struct SettingCodec<double> {
    static constexpr SettingKind kind = SettingKind::Fraction;
    static double defaultOf(const SettingRow& row) { return row.defaultNumber; }
    static std::optional<double> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const double& value);
    static QVariant toValue(const double& value) { return value; }
    static double fromValue(const QVariant& value) { return value.toDouble(); }
};

// A text absent from the preferences loads as "".
template <>
struct SettingCodec<QString> {
    static constexpr SettingKind kind = SettingKind::Text;
    static QString defaultOf(const SettingRow& row) { return row.defaultText; }
    static std::optional<QString> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const QString& value);
    static QVariant toValue(const QString& value) { return value; }
    static QString fromValue(const QVariant& value) { return value.toString(); }
};

// A text that may be absent: none removes the key and is pushed as null.
template <>
struct SettingCodec<std::optional<QString>> {
    static constexpr SettingKind kind = SettingKind::Text;
    static std::optional<QString> defaultOf(const SettingRow&) { return std::nullopt; }
    static std::optional<std::optional<QString>> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const std::optional<QString>& value);
    static QVariant toValue(const std::optional<QString>& value);
    static std::optional<QString> fromValue(const QVariant& value) { return value.toString(); }
};

} // namespace ravelin
