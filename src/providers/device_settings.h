#pragma once

#include "models/app_theme_mode.h"
#include "models/brindle_bar_mode.h"
#include "providers/setting_notifier.h"

#include <QString>

#include <optional>

namespace ravelin {

// Every holder below takes its key, default and sharing from its row of the settings
// table (providers/settings_table).
using FlagSetting = Setting<bool>;
using IntegerSetting = Setting<qint64>;
using DecimalSetting = Setting<double>;
using TextSetting = Setting<QString>;
using BrindleBarModeNotifier = Setting<BrindleBarMode>;
using AppThemeModeNotifier = Setting<AppThemeMode>;
// The generic text and flag settings of the stock-take, invoice-import and shell
// areas: one class each, every provider with its own row of the settings table.
using StockTakeStringNotifier = TextSetting;
using StockTakeBoolNotifier = FlagSetting;
using ScanBeepEnabledNotifier = FlagSetting;

// The shop's or the bar's online-store location id; absent removes the key.
class LocationIdNotifier : public Setting<std::optional<QString>> {
    Q_OBJECT
public:
    using Setting::Setting;
    // The id, read from the preferences now when the load has not yet given one.
    std::optional<QString> ensureLoaded();
};
using ShopLocationIdNotifier = LocationIdNotifier;
using BarLocationIdNotifier = LocationIdNotifier;

// The zoom factor of the whole window, kept within 0.5 to 2.0.
class UiZoomNotifier : public Setting<double> {
    Q_OBJECT
public:
    static constexpr double kMin = 0.5;
    static constexpr double kMax = 2.0;
    explicit UiZoomNotifier(SettingRules<double> rules);
    void nudge(double delta) { set(state() + delta); }
    void reset() { set(1.0); }
};

// The share of the till screen's width the cart panel takes: 0.4 (the default), 0.5
// or 0.6, kept on this device. Any other share, stored or set, is ignored.
class PosCartFractionNotifier : public Setting<double> {
    Q_OBJECT
public:
    explicit PosCartFractionNotifier(SettingRules<double> rules);
    static bool isAllowed(double share);
    void set(double share);
};

// Locations
extern const state::NotifierProvider<LocationIdNotifier> shopLocationIdProvider;
extern const state::NotifierProvider<LocationIdNotifier> barLocationIdProvider;
extern const state::NotifierProvider<TextSetting> defaultReceivingLocationProvider;
// Till, card fees and card terminal
extern const state::NotifierProvider<FlagSetting> tipPromptEnabledProvider;
extern const state::NotifierProvider<IntegerSetting> loyaltyEarnRateProvider;
extern const state::NotifierProvider<IntegerSetting> scanPauseMillisecondsProvider;
extern const state::NotifierProvider<TextSetting> stripeLocationIdProvider;
extern const state::NotifierProvider<DecimalSetting> stripeFeePercentProvider;
extern const state::NotifierProvider<IntegerSetting> stripePerTransactionPenceFeeProvider;
extern const state::NotifierProvider<FlagSetting> stripeTestModeProvider;
// Whether this device beeps on every accepted scan.
extern const state::NotifierProvider<ScanBeepEnabledNotifier> scanBeepEnabledProvider;
extern const state::NotifierProvider<PosCartFractionNotifier> posCartFractionProvider;
// Receipts and receipt printer
extern const state::NotifierProvider<FlagSetting> posThermalReceiptProvider;
extern const state::NotifierProvider<TextSetting> receiptPrinterHostProvider;
extern const state::NotifierProvider<FlagSetting> receiptPrinter58mmProvider;
extern const state::NotifierProvider<FlagSetting> autoPrintReceiptProvider;
// Bar
extern const state::NotifierProvider<FlagSetting> barTabModeProvider;
extern const state::NotifierProvider<TextSetting> barMenuPaperSizeProvider;
// Catalogue and dashboard
extern const state::NotifierProvider<BrindleBarModeNotifier> brindleBarModeProvider;
extern const state::NotifierProvider<IntegerSetting> productAutoRefreshHoursProvider;
// Sales monitor and new-sale alerts
extern const state::NotifierProvider<FlagSetting> salesMonitorEnabledProvider;
extern const state::NotifierProvider<IntegerSetting> salesMonitorIntervalProvider;
extern const state::NotifierProvider<IntegerSetting> salesMonitorOutOfHoursIntervalProvider;
extern const state::NotifierProvider<IntegerSetting> salesMonitorLookbackProvider;
extern const state::NotifierProvider<FlagSetting> salesMonitorHide5clProvider;
extern const state::NotifierProvider<FlagSetting> salesAlertSoundEnabledProvider;
extern const state::NotifierProvider<FlagSetting> salesAlertReminderEnabledProvider;
extern const state::NotifierProvider<IntegerSetting> salesAlertReminderIntervalProvider;
extern const state::NotifierProvider<IntegerSetting> salesAlertReminderMaxCountProvider;
// Business details
extern const state::NotifierProvider<TextSetting> vatNumberProvider;
extern const state::NotifierProvider<TextSetting> businessAddressProvider;
// Appearance and shell
extern const state::NotifierProvider<AppThemeModeNotifier> appThemeModeProvider;
extern const state::NotifierProvider<UiZoomNotifier> uiZoomProvider;
extern const state::NotifierProvider<FlagSetting> sidebarCollapsedProvider;
// Stock take
extern const state::NotifierProvider<TextSetting> stockTakeNotificationEmailsProvider;
extern const state::NotifierProvider<FlagSetting> showDraftProductsProvider;
extern const state::NotifierProvider<FlagSetting> showArchivedProductsProvider;
extern const state::NotifierProvider<FlagSetting> showUnlistedProductsProvider;
extern const state::NotifierProvider<FlagSetting> cycleCountDefaultProvider;
extern const state::NotifierProvider<FlagSetting> noAutoIncrementOnScanProvider;
extern const state::NotifierProvider<FlagSetting> disableHidScannerProvider;
extern const state::NotifierProvider<FlagSetting> disableBeepProvider;
extern const state::NotifierProvider<FlagSetting> showCostAndPriceProvider;
extern const state::NotifierProvider<FlagSetting> sortCsvByScanOrderProvider;
// Supplier invoice import
extern const state::NotifierProvider<TextSetting> stockReceiptModeProvider;
extern const state::NotifierProvider<TextSetting> invoicePriceRoundingModeProvider;
extern const state::NotifierProvider<FlagSetting> applySmallPriceRisesProvider;

} // namespace ravelin
