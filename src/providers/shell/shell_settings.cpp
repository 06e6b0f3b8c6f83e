/*
 * Builds the providers behind the shell's settings and the rules that turn stored preferences into
 * usable values. Text and numbers are repaired while loading, so the notifiers start from a known
 * scheme and a zoom within range. Each provider is made from a row, and the same row is paired
 * with it again at registration.
 */
#include "providers/shell/shell_settings.h"

#include "platform/preferences.h"
#include "providers/area_settings.h"

#include <algorithm>
#include <cmath>

namespace ravelin {

using namespace shell_settings;
using platform::Preferences;

// NaN is tested first because std::clamp would return it unchanged. A zoom of 0.3 gives 0.5 and
// 3.0 gives 2.0.
double shell_settings::zoomWithinBounds(double zoom)
{
    // A NaN factor would reach the integer metrics of the style.
    return std::isnan(zoom) ? 1.0 : std::clamp(zoom, UiZoomNotifier::kMin, UiZoomNotifier::kMax);
}

AppThemeMode SettingCodec<AppThemeMode>::fromName(QStringView name)
{
    // A mode left out of this list could be stored but would load as system.
    for (const AppThemeMode m : {AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark,
             AppThemeMode::highContrast}) {
        if (appThemeModeName(m) == name)
            return m;
    }
    return AppThemeMode::system;
}

std::optional<AppThemeMode> SettingCodec<AppThemeMode>::load(const Preferences& prefs, const QString& key)
{
    const auto stored = prefs.getString(key);
    // A missing key stays nullopt instead of becoming system, so the caller can tell unset from
    // stored.
    return stored ? std::optional<AppThemeMode>(fromName(*stored)) : std::nullopt;
}

void SettingCodec<AppThemeMode>::store(Preferences& prefs, const QString& key, const AppThemeMode& value)
{
    prefs.setString(key, appThemeModeName(value));
}

UiZoomNotifier::UiZoomNotifier(SettingRules<double> rules) : Setting<double>(std::move(rules)) {}

const state::NotifierProvider<FlagSetting> barTabModeProvider =
    settingProvider<FlagSetting>("barTabModeProvider", kBarTabMode);
const state::NotifierProvider<AppThemeModeNotifier> appThemeModeProvider =
    settingProvider<AppThemeModeNotifier>("appThemeModeProvider", kAppThemeMode);
const state::NotifierProvider<UiZoomNotifier> uiZoomProvider =
    settingProvider<UiZoomNotifier>("uiZoomProvider", kUiZoom, [](SettingRules<double>& rules) {
        rules.load = [](const Preferences& p, const QString& k) -> std::optional<double> {
            // A stored 5.0 loads as 2.0, while a missing value stays missing.
            const auto v = p.getDouble(k);
            return v ? std::optional<double>(zoomWithinBounds(*v)) : std::nullopt;
        };
    });
const state::NotifierProvider<FlagSetting> sidebarCollapsedProvider =
    settingProvider<FlagSetting>("sidebarCollapsedProvider", kSidebarCollapsed);

void addShellSettings(AreaSettings& settings)
{
    settings.add<barTabModeProvider>(kBarTabMode);
    settings.add<appThemeModeProvider>(kAppThemeMode);
    settings.add<uiZoomProvider>(kUiZoom);
    settings.add<sidebarCollapsedProvider>(kSidebarCollapsed);
}

} // namespace ravelin
