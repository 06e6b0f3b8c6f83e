#pragma once

#include "models/app_theme_mode.h"
#include "providers/setting_notifier.h"

#include <QString>

// The shell area's settings: bar-tab mode, the appearance and the side navigation.
namespace ravelin {

class AreaSettings;

namespace shell_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

inline constexpr SettingRowOf<bool> kBarTabMode{
    SettingRow::flag("bar_tab_mode"_L1, false, Pushed, "barTabEnabled").labelled("Bar Tablet Mode")};
inline constexpr SettingRowOf<AppThemeMode> kAppThemeMode{SettingRow::text("app_theme_mode"_L1, "system", Device)};
// The zoom factor of the whole window, kept within 0.5 to 2.0 (a NaN counts as no zoom).
double zoomWithinBounds(double zoom);
inline constexpr SettingRowOf<double> kUiZoom{SettingRow::fraction("ui_zoom"_L1, 1.0, Device), zoomWithinBounds};
inline constexpr SettingRowOf<bool> kSidebarCollapsed{SettingRow::flag("sidebar_collapsed"_L1, false, Device)};
} // namespace shell_settings

// The colour scheme, stored by name; an unknown name loads as "system".
template <>
struct SettingCodec<AppThemeMode> {
    static constexpr SettingKind kind = SettingKind::Text;
    static AppThemeMode fromName(QStringView name);
    static AppThemeMode defaultOf(const SettingRow& row) { return fromName(QString(row.defaultText)); }
    static std::optional<AppThemeMode> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const AppThemeMode& value);
    static QVariant toValue(const AppThemeMode& value) { return appThemeModeName(value); }
    static AppThemeMode fromValue(const QVariant& value) { return fromName(value.toString()); }
};

using AppThemeModeNotifier = Setting<AppThemeMode>;

// The zoom factor of the whole window, kept within 0.5 to 2.0; a stored zoom outside
// them loads as the nearest bound.
class UiZoomNotifier : public Setting<double> {
    Q_OBJECT
public:
    static constexpr double kMin = 0.5;
    static constexpr double kMax = 2.0;
    explicit UiZoomNotifier(SettingRules<double> rules);
    void nudge(double delta) { set(state() + delta); }
    void reset() { set(1.0); }
};

extern const state::NotifierProvider<FlagSetting> barTabModeProvider;
extern const state::NotifierProvider<AppThemeModeNotifier> appThemeModeProvider;
extern const state::NotifierProvider<UiZoomNotifier> uiZoomProvider;
extern const state::NotifierProvider<FlagSetting> sidebarCollapsedProvider;

// Adds the shell area's rows with their holders.
void addShellSettings(AreaSettings& settings);

} // namespace ravelin
