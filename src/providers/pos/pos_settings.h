#pragma once

#include "providers/setting_notifier.h"

#include <QString>

#include <optional>

// The pos area's settings: the till, card fees and card terminal, receipts and the
// receipt printer, and the customer display.
namespace ravelin {

class AreaSettings;

namespace pos_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

// A pause of at least 0 ms.
qint64 scanPauseOf(qint64 milliseconds);

// Till, card fees and card terminal
inline constexpr SettingRowOf<bool> kTipPromptEnabled{
    SettingRow::flag("tip_prompt_enabled"_L1, true, Pushed, "tipPromptEnabled").labelled("Tip prompt")};
inline constexpr SettingRowOf<qint64> kLoyaltyEarnRate{
    SettingRow::whole("loyalty_earn_rate"_L1, 1, Pushed, "loyaltyEarnRate")};
inline constexpr SettingRowOf<QString> kStripeLocationId{
    SettingRow::text("stripe_location_id"_L1, "", Pushed, "stripeLocationId").labelled("Stripe Location ID")};
inline constexpr SettingRowOf<double> kStripeFeePercent{
    SettingRow::fraction("stripe_fee_percent"_L1, 1.7, Pushed, "stripeFeePercent").labelled("Fee %")};
inline constexpr SettingRowOf<qint64> kStripePerTransactionPenceFee{
    SettingRow::whole("stripe_per_transaction_pence_fee"_L1, 20, Pushed, "stripePerTransactionPenceFee")
        .labelled("Per-transaction fee")};
inline constexpr SettingRowOf<qint64> kScanPauseMilliseconds{
    SettingRow::whole("pos_scan_pause_ms"_L1, 1000, Device).labelled("Scan pause (POS)"), scanPauseOf};
inline constexpr SettingRowOf<bool> kStripeTestMode{
    SettingRow::flag("stripe_test_mode"_L1, false, Device).labelled("Stripe test mode")};
inline constexpr SettingRowOf<bool> kScanBeepEnabled{
    SettingRow::flag("scan_beep_enabled"_L1, true, Device).labelled("Beep on scan")};
inline constexpr SettingRowOf<double> kPosCartFraction{SettingRow::fraction("pos_cart_fraction"_L1, 0.4, Device)};
// Receipts and receipt printer
inline constexpr SettingRowOf<bool> kPosThermalReceipt{
    SettingRow::flag("pos_thermal_receipt"_L1, false, Pushed, "posThermalReceipt").labelled("80mm thermal receipts")};
inline constexpr SettingRowOf<QString> kReceiptPrinterHost{
    SettingRow::text("receipt_printer_host"_L1, "", Device).labelled("Printer address"), trimmedText};
inline constexpr SettingRowOf<bool> kReceiptPrinter58mm{
    SettingRow::flag("receipt_printer_58mm"_L1, false, Device).labelled("58mm paper")};
inline constexpr SettingRowOf<bool> kAutoPrintReceipt{
    SettingRow::flag("auto_print_receipt"_L1, false, Device).labelled("Print a receipt automatically")};
// Customer display
inline constexpr SettingRowOf<bool> kCustomerDisplayEnabled{
    SettingRow::flag("customer_display_enabled"_L1, false, Device).labelled("This till drives a customer display")};
inline constexpr SettingRowOf<bool> kCustomerDisplayMode{
    SettingRow::flag("customer_display_mode"_L1, false, Device).labelled("This device is a customer display")};
inline constexpr SettingRowOf<std::optional<QString>> kCustomerDisplayPairedTill{
    SettingRow::text("customer_display_paired_till_id"_L1, "", Device)};
inline constexpr SettingRowOf<std::optional<QString>> kCustomerDisplayPairedStore{
    SettingRow::text("customer_display_paired_store_id"_L1, "", Device)};
} // namespace pos_settings

using ScanBeepEnabledNotifier = FlagSetting;

// The share of the till screen's width the cart panel takes: 0.4 (the default), 0.5
// or 0.6, kept on this device. Any other share, stored or set, is ignored.
class PosCartFractionNotifier : public Setting<double> {
    Q_OBJECT
public:
    explicit PosCartFractionNotifier(SettingRules<double> rules);
    static bool isAllowed(double share);
    void set(double share);
};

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
// This till publishes its live sale to a paired display (per device).
extern const state::NotifierProvider<FlagSetting> customerDisplayEnabledProvider;
// This device runs as a customer display (per device).
extern const state::NotifierProvider<FlagSetting> customerDisplayModeProvider;
// The pairing of a display: the till and store it follows; clearing removes the key.
extern const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedTillProvider;
extern const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedStoreProvider;

// Adds the pos area's rows with their holders.
void addPosSettings(AreaSettings& settings);

} // namespace ravelin
