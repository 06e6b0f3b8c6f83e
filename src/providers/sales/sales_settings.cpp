/*
 * Binds the sales monitor's and the sale alerts' settings to their keys, as flags or integers, and
 * registers the same providers with the areas' settings. Each key appears twice, once where its
 * provider is defined and once in addSalesSettings, and the two must stay paired.
 */
#include "providers/sales/sales_settings.h"

#include "providers/area_settings.h"

namespace ravelin {

using namespace sales_settings;

const state::NotifierProvider<FlagSetting> salesMonitorEnabledProvider =
    settingProvider<FlagSetting>("salesMonitorEnabledProvider", kMonitorEnabled);
const state::NotifierProvider<IntegerSetting> salesMonitorIntervalProvider =
    settingProvider<IntegerSetting>("salesMonitorIntervalProvider", kMonitorInterval);
const state::NotifierProvider<IntegerSetting> salesMonitorOutOfHoursIntervalProvider =
    settingProvider<IntegerSetting>("salesMonitorOutOfHoursIntervalProvider", kMonitorOutOfHoursInterval);
const state::NotifierProvider<IntegerSetting> salesMonitorLookbackProvider =
    settingProvider<IntegerSetting>("salesMonitorLookbackProvider", kMonitorLookback);
const state::NotifierProvider<FlagSetting> salesMonitorHide5clProvider =
    settingProvider<FlagSetting>("salesMonitorHide5clProvider", kMonitorHide5cl);
const state::NotifierProvider<FlagSetting> salesAlertSoundEnabledProvider =
    settingProvider<FlagSetting>("salesAlertSoundEnabledProvider", kAlertSoundEnabled);
// Reminders also need the alert sound on: scheduleReminder starts no timer when either is off.
const state::NotifierProvider<FlagSetting> salesAlertReminderEnabledProvider =
    settingProvider<FlagSetting>("salesAlertReminderEnabledProvider", kAlertReminderEnabled);
// In seconds; the monitor waits at least 60, so a stored 20 repeats after 60.
const state::NotifierProvider<IntegerSetting> salesAlertReminderIntervalProvider =
    settingProvider<IntegerSetting>("salesAlertReminderIntervalProvider", kAlertReminderInterval);
// A maximum below 1 sets no limit: 3 stops after three repeats, 0 goes on until something else
// ends them.
const state::NotifierProvider<IntegerSetting> salesAlertReminderMaxCountProvider =
    settingProvider<IntegerSetting>("salesAlertReminderMaxCountProvider", kAlertReminderMax);

// A new setting needs its line here as well as its definition, with the key its provider was made
// with.
void addSalesSettings(AreaSettings& settings)
{
    settings.add<salesMonitorIntervalProvider>(kMonitorInterval);
    settings.add<salesMonitorOutOfHoursIntervalProvider>(kMonitorOutOfHoursInterval);
    settings.add<salesMonitorLookbackProvider>(kMonitorLookback);
    settings.add<salesMonitorHide5clProvider>(kMonitorHide5cl);
    settings.add<salesAlertReminderIntervalProvider>(kAlertReminderInterval);
    settings.add<salesAlertReminderMaxCountProvider>(kAlertReminderMax);
    settings.add<salesMonitorEnabledProvider>(kMonitorEnabled);
    settings.add<salesAlertSoundEnabledProvider>(kAlertSoundEnabled);
    settings.add<salesAlertReminderEnabledProvider>(kAlertReminderEnabled);
}

} // namespace ravelin
