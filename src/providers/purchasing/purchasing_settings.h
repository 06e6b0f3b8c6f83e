#pragma once

#include "providers/setting_notifier.h"

#include <QString>

// The purchasing area's settings: how a supplier invoice import receives stock and
// rounds prices on this device.
namespace ravelin {

class AreaSettings;

namespace purchasing_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

inline constexpr SettingRowOf<QString> kStockReceiptMode{
    SettingRow::text("invoice_stock_receipt_mode"_L1, "", Device).labelled("Default invoice stock receipt mode"),
    trimmedText};
inline constexpr SettingRowOf<QString> kInvoicePriceRoundingMode{
    SettingRow::text("invoice_price_rounding_mode"_L1, "", Device), trimmedText};
inline constexpr SettingRowOf<bool> kApplySmallPriceRises{
    SettingRow::flag("invoice_price_apply_small_rises"_L1, false, Device)};
} // namespace purchasing_settings

extern const state::NotifierProvider<TextSetting> stockReceiptModeProvider;
extern const state::NotifierProvider<TextSetting> invoicePriceRoundingModeProvider;
extern const state::NotifierProvider<FlagSetting> applySmallPriceRisesProvider;

// Adds the purchasing area's rows with their holders.
void addPurchasingSettings(AreaSettings& settings);

} // namespace ravelin
