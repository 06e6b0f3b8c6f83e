#pragma once

#include "models/brindle_bar_mode.h"
#include "providers/setting_notifier.h"

#include <QString>

// The online-store area's settings: the catalogue's bar filter and how often it is
// downloaded again.
namespace ravelin {

class AreaSettings;

namespace online_store_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

inline constexpr SettingRowOf<BrindleBarMode> kBrindleBarMode{SettingRow::whole("brindleBarMode"_L1, 0, Device)};
inline constexpr SettingRowOf<qint64> kProductAutoRefreshHours{
    SettingRow::whole("product_auto_refresh_hours"_L1, 24, Pushed, "productAutoRefreshHours").labelled(
        "Product auto-refresh")};
} // namespace online_store_settings

// The bar filter, stored by index; a stored index out of range loads as the nearest.
template <>
struct SettingCodec<BrindleBarMode> {
    static constexpr SettingKind kind = SettingKind::Whole;
    static BrindleBarMode defaultOf(const SettingRow& row) { return BrindleBarMode(qint64(row.defaultNumber)); }
    static std::optional<BrindleBarMode> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const BrindleBarMode& value);
    static QVariant toValue(const BrindleBarMode& value) { return qint64(value); }
    static BrindleBarMode fromValue(const QVariant& value);
};

using BrindleBarModeNotifier = Setting<BrindleBarMode>;

extern const state::NotifierProvider<BrindleBarModeNotifier> brindleBarModeProvider;
extern const state::NotifierProvider<IntegerSetting> productAutoRefreshHoursProvider;

// Adds the online-store area's rows with their holders.
void addOnlineStoreSettings(AreaSettings& settings);

} // namespace ravelin
