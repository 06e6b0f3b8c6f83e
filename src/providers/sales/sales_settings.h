/*
 * Gives each sales setting a compile-time row (key, default, sharing, document field) and declares
 * the provider whose holder keeps the live value. A holder shows the row's default first, then the
 * stored value, and writes changes back under the row's key. Six rows travel only with a full
 * upload and three stay on the device, so Setting::set() stores them all but pushes none.
 */
#pragma once

#include "providers/setting_notifier.h"

#include <QString>

// The sales area's settings: the sales monitor and its new-sale alerts.
namespace ravelin {

class AreaSettings;

namespace sales_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

// The default is kept as a double: 120 becomes 120.0 and SettingCodec<qint64>::defaultOf() turns
// it back into 120. The key names the stored value, so a changed key no longer finds what a device
// has saved.
inline constexpr SettingRowOf<qint64> kMonitorInterval{
    SettingRow::whole("sales_monitor_interval"_L1, 120, UploadOnly, "salesMonitorInterval")};
inline constexpr SettingRowOf<qint64> kMonitorOutOfHoursInterval{
    SettingRow::whole("sales_monitor_oo_interval"_L1, 1800, UploadOnly, "salesMonitorOoInterval")};
inline constexpr SettingRowOf<qint64> kMonitorLookback{
    SettingRow::whole("sales_monitor_lookback_hours"_L1, 8, UploadOnly, "salesMonitorLookback")};
inline constexpr SettingRowOf<bool> kMonitorHide5cl{
    SettingRow::flag("sales_monitor_hide_5cl"_L1, false, UploadOnly, "salesMonitorHide5cl")};
inline constexpr SettingRowOf<qint64> kAlertReminderInterval{
    SettingRow::whole("sales_alert_reminder_interval"_L1, 300, UploadOnly, "salesAlertReminderInterval")};
inline constexpr SettingRowOf<qint64> kAlertReminderMax{
    SettingRow::whole("sales_alert_reminder_max"_L1, 3, UploadOnly, "salesAlertReminderMax")};
// Without a field argument the row's document field stays empty, which suits a setting that is
// never shared.
inline constexpr SettingRowOf<bool> kMonitorEnabled{SettingRow::flag("sales_monitor_enabled"_L1, false, Device)};
// Starts as on (1.0 in the row) until a stored value has loaded.
inline constexpr SettingRowOf<bool> kAlertSoundEnabled{SettingRow::flag("sales_alert_sound_enabled"_L1, true, Device)};
inline constexpr SettingRowOf<bool> kAlertReminderEnabled{
    SettingRow::flag("sales_alert_reminder_enabled"_L1, false, Device)};
} // namespace sales_settings

// A holder's type has to match its row's kind, FlagSetting for flag() and IntegerSetting for
// whole(): settingRules() ends the program on a mismatch.
extern const state::NotifierProvider<FlagSetting> salesMonitorEnabledProvider;
extern const state::NotifierProvider<IntegerSetting> salesMonitorIntervalProvider;
extern const state::NotifierProvider<IntegerSetting> salesMonitorOutOfHoursIntervalProvider;
extern const state::NotifierProvider<IntegerSetting> salesMonitorLookbackProvider;
extern const state::NotifierProvider<FlagSetting> salesMonitorHide5clProvider;
extern const state::NotifierProvider<FlagSetting> salesAlertSoundEnabledProvider;
extern const state::NotifierProvider<FlagSetting> salesAlertReminderEnabledProvider;
extern const state::NotifierProvider<IntegerSetting> salesAlertReminderIntervalProvider;
extern const state::NotifierProvider<IntegerSetting> salesAlertReminderMaxCountProvider;

// Adds the sales area's rows with their holders.
void addSalesSettings(AreaSettings& settings);

} // namespace ravelin
