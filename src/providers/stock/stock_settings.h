/*
 * Describes the stock take's settings as compile-time rows and declares a provider for each, plus
 * the function that registers them. A row carries its key, default, sharing mode, second name and
 * label, and the matching provider in the source file is built from it. The rows are inline
 * constexpr, so including this header in several source files still gives one object per row.
 */
#pragma once

#include "providers/setting_notifier.h"

#include <QString>

// The stock area's settings: those of every stock take on this device, shared with the
// store's other devices.
namespace ravelin {

// A forward declaration is enough, as the type is used here by reference only.
class AreaSettings;

namespace stock_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

// The only row with a second initializer: trimmedText accompanies the text value, while the flag
// rows leave that member at its default. The default is an empty text, so no address is set until
// someone enters one.
inline constexpr SettingRowOf<QString> kNotificationEmails{
    SettingRow::text("stock_take_notification_emails"_L1, "", Pushed, "stockTakeNotificationEmails")
        .labelled("Notification email addresses"),
    trimmedText};
// createSession reads this flag and the archived and unlisted ones once, when it makes a session's
// items. Switching one later leaves the items of a session already made as they are.
inline constexpr SettingRowOf<bool> kShowDraft{
    SettingRow::flag("stock_take_show_draft"_L1, false, Pushed, "stockTakeShowDraft").labelled("Include draft products")};
inline constexpr SettingRowOf<bool> kShowArchived{
    SettingRow::flag("stock_take_show_archived"_L1, false, Pushed, "stockTakeShowArchived")
        .labelled("Include archived products")};
inline constexpr SettingRowOf<bool> kShowUnlisted{
    SettingRow::flag("stock_take_show_unlisted"_L1, false, Pushed, "stockTakeShowUnlisted")
        .labelled("Include unlisted products")};
inline constexpr SettingRowOf<bool> kCycleCountDefault{
    SettingRow::flag("stock_take_cycle_count_default"_L1, false, Pushed, "stockTakeCycleCountDefault")
        .labelled("Default to cycle count")};
inline constexpr SettingRowOf<bool> kShowCostPrice{
    SettingRow::flag("stock_take_show_cost_price"_L1, false, Pushed, "stockTakeShowCostPrice")
        .labelled("Show cost and price columns")};
// Worded as a negative, like the two disable flags below, so the default of false leaves the
// behaviour on. Code that asks whether the behaviour is on has to invert the value.
inline constexpr SettingRowOf<bool> kNoAutoIncrement{
    SettingRow::flag("stock_take_no_auto_increment"_L1, false, Pushed, "stockTakeNoAutoIncrement")
        .labelled("Manual quantity entry on scan")};
// The label covers the PDF as well as the CSV, although the key and the constant mention CSV
// alone.
inline constexpr SettingRowOf<bool> kSortCsvScanOrder{
    SettingRow::flag("stock_take_sort_csv_scan_order"_L1, false, Pushed, "stockTakeSortCsvScanOrder")
        .labelled("Sort PDF/CSV by scan time")};
inline constexpr SettingRowOf<bool> kDisableBeep{
    SettingRow::flag("stock_take_disable_beep"_L1, false, Pushed, "stockTakeDisableBeep").labelled("Disable error beep")};
inline constexpr SettingRowOf<bool> kDisableHid{
    SettingRow::flag("stock_take_disable_hid"_L1, false, Pushed, "stockTakeDisableHid")
        .labelled("Disable HID scanner capture")};
} // namespace stock_settings

// The generic text and flag settings of the stock take: one class each, every
// provider with its own row.
using StockTakeStringNotifier = TextSetting;
using StockTakeBoolNotifier = FlagSetting;

// The extern declarations give these const objects external linkage; a const at namespace scope is
// otherwise private to its own source file, and other files could not link to it.
extern const state::NotifierProvider<StockTakeStringNotifier> stockTakeNotificationEmailsProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> showDraftProductsProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> showArchivedProductsProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> showUnlistedProductsProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> cycleCountDefaultProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> noAutoIncrementOnScanProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> disableHidScannerProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> disableBeepProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> showCostAndPriceProvider;
extern const state::NotifierProvider<StockTakeBoolNotifier> sortCsvByScanOrderProvider;

// Adds the stock area's rows with their holders.
void addStockSettings(AreaSettings& settings);

} // namespace ravelin
