/*
 * Builds the holder of each pos setting from its row in the header and enters the holders in the
 * area's settings. A provider is made from its own name and one row; `addPosSettings` then pairs
 * that provider with the same row again, so the two uses must agree. The cart panel's share is the
 * exception to this plain pattern: one list of allowed values guards it both when it is read from
 * the preferences and when it is set.
 */
#include "providers/pos/pos_settings.h"

#include "platform/preferences.h"
#include "providers/area_settings.h"

#include <algorithm>

namespace ravelin {

using namespace pos_settings;
using platform::Preferences;

// A negative pause becomes 0 and others pass unchanged: -250 gives 0, 1000 stays 1000. The
// template argument is spelled out because the literal 0 is an int, and `std::max` could not
// deduce one type from the two.
qint64 pos_settings::scanPauseOf(qint64 milliseconds) { return std::max<qint64>(milliseconds, 0); }

PosCartFractionNotifier::PosCartFractionNotifier(SettingRules<double> rules) : Setting<double>(std::move(rules)) {}

// Exact comparison works for shares written as these same literals. A computed share can miss by a
// rounding step: 0.2 + 0.4 gives slightly more than 0.6 and is refused.
bool PosCartFractionNotifier::isAllowed(double share) { return share == 0.4 || share == 0.5 || share == 0.6; }

void PosCartFractionNotifier::set(double share)
{
    // A refused share is dropped without a signal to the caller, and the held value stays. The
    // base is named in the call because a bare `set` would call this method again without end.
    if (isAllowed(share))
        Setting<double>::set(share);
}

// The rows are constexpr, so they are ready before these providers are constructed at program
// start.
const state::NotifierProvider<FlagSetting> tipPromptEnabledProvider =
    settingProvider<FlagSetting>("tipPromptEnabledProvider", kTipPromptEnabled);
const state::NotifierProvider<IntegerSetting> loyaltyEarnRateProvider =
    settingProvider<IntegerSetting>("loyaltyEarnRateProvider", kLoyaltyEarnRate);
const state::NotifierProvider<IntegerSetting> scanPauseMillisecondsProvider =
    settingProvider<IntegerSetting>("scanPauseMillisecondsProvider", kScanPauseMilliseconds);
const state::NotifierProvider<TextSetting> stripeLocationIdProvider =
    settingProvider<TextSetting>("stripeLocationIdProvider", kStripeLocationId);
const state::NotifierProvider<DecimalSetting> stripeFeePercentProvider =
    settingProvider<DecimalSetting>("stripeFeePercentProvider", kStripeFeePercent);
const state::NotifierProvider<IntegerSetting> stripePerTransactionPenceFeeProvider =
    settingProvider<IntegerSetting>("stripePerTransactionPenceFeeProvider", kStripePerTransactionPenceFee);
const state::NotifierProvider<FlagSetting> stripeTestModeProvider =
    settingProvider<FlagSetting>("stripeTestModeProvider", kStripeTestMode);
const state::NotifierProvider<ScanBeepEnabledNotifier> scanBeepEnabledProvider =
    settingProvider<ScanBeepEnabledNotifier>("scanBeepEnabledProvider", kScanBeepEnabled);
const state::NotifierProvider<PosCartFractionNotifier> posCartFractionProvider =
    settingProvider<PosCartFractionNotifier>("posCartFractionProvider", kPosCartFraction, [](SettingRules<double>& rules) {
        // Replaces the row's own way of loading, so a stored share meets the same test as one
        // being set. A missing key and a stored 0.45 both give no value.
        rules.load = [](const Preferences& p, const QString& k) -> std::optional<double> {
            const auto v = p.getDouble(k);
            return v && PosCartFractionNotifier::isAllowed(*v) ? v : std::nullopt;
        };
    });

const state::NotifierProvider<FlagSetting> posThermalReceiptProvider =
    settingProvider<FlagSetting>("posThermalReceiptProvider", kPosThermalReceipt);
const state::NotifierProvider<TextSetting> receiptPrinterHostProvider =
    settingProvider<TextSetting>("receiptPrinterHostProvider", kReceiptPrinterHost);
const state::NotifierProvider<FlagSetting> receiptPrinter58mmProvider =
    settingProvider<FlagSetting>("receiptPrinter58mmProvider", kReceiptPrinter58mm);
const state::NotifierProvider<FlagSetting> autoPrintReceiptProvider =
    settingProvider<FlagSetting>("autoPrintReceiptProvider", kAutoPrintReceipt);

const state::NotifierProvider<FlagSetting> customerDisplayEnabledProvider =
    settingProvider<FlagSetting>("customerDisplayEnabledProvider", kCustomerDisplayEnabled);
const state::NotifierProvider<FlagSetting> customerDisplayModeProvider =
    settingProvider<FlagSetting>("customerDisplayModeProvider", kCustomerDisplayMode);
const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedTillProvider =
    settingProvider<Setting<std::optional<QString>>>("customerDisplayPairedTillProvider", kCustomerDisplayPairedTill);
const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedStoreProvider =
    settingProvider<Setting<std::optional<QString>>>("customerDisplayPairedStoreProvider", kCustomerDisplayPairedStore);

// A new setting needs its row, its provider and a line here.
void addPosSettings(AreaSettings& settings)
{
    settings.add<tipPromptEnabledProvider>(kTipPromptEnabled);
    settings.add<loyaltyEarnRateProvider>(kLoyaltyEarnRate);
    settings.add<stripeLocationIdProvider>(kStripeLocationId);
    settings.add<stripeFeePercentProvider>(kStripeFeePercent);
    settings.add<stripePerTransactionPenceFeeProvider>(kStripePerTransactionPenceFee);
    settings.add<posThermalReceiptProvider>(kPosThermalReceipt);
    settings.add<scanPauseMillisecondsProvider>(kScanPauseMilliseconds);
    settings.add<stripeTestModeProvider>(kStripeTestMode);
    settings.add<scanBeepEnabledProvider>(kScanBeepEnabled);
    // The row carries no check of the share; that lives in the provider's rules and in the
    // notifier's `set`.
    settings.add<posCartFractionProvider>(kPosCartFraction);
    settings.add<receiptPrinterHostProvider>(kReceiptPrinterHost);
    settings.add<receiptPrinter58mmProvider>(kReceiptPrinter58mm);
    settings.add<autoPrintReceiptProvider>(kAutoPrintReceipt);
    settings.add<customerDisplayEnabledProvider>(kCustomerDisplayEnabled);
    settings.add<customerDisplayModeProvider>(kCustomerDisplayMode);
    settings.add<customerDisplayPairedTillProvider>(kCustomerDisplayPairedTill);
    settings.add<customerDisplayPairedStoreProvider>(kCustomerDisplayPairedStore);
}

} // namespace ravelin
