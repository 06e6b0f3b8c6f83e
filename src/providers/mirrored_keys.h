#pragma once

#include <QString>

// Where this device keeps the parts of the store configuration that are not settings
// of their own: the store configuration mirror reads and writes them here, and the
// areas' holders that show them (the location roles, the shop hours, the tabs) keep
// them under the same keys.
namespace ravelin::mirrored_keys {

// The location roles as JSON text, a preference.
inline const QString kLocationRoles = QStringLiteral("location_roles_json");

// The shop hours of a day (1 is Monday), preferences of their own.
inline QString shopDayOpen(int day) { return QStringLiteral("shop_day_%1_open").arg(day); }
inline QString shopDayStart(int day) { return QStringLiteral("shop_day_%1_start").arg(day); }
inline QString shopDayEnd(int day) { return QStringLiteral("shop_day_%1_end").arg(day); }

// The box of the shell's tabs and its entries.
inline const QString kTabsBox = QStringLiteral("tab_prefs");
inline const QString kOpenTabs = QStringLiteral("open_tabs");
inline const QString kActiveTab = QStringLiteral("active_tab");
inline const QString kPinnedTabs = QStringLiteral("pinned_tabs");

} // namespace ravelin::mirrored_keys
