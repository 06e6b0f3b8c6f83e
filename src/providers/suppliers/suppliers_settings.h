#pragma once

#include "providers/setting_notifier.h"

#include <QString>

// The suppliers area's settings.
namespace ravelin {

class AreaSettings;

namespace suppliers_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

// Where a supplier order received on this device goes without asking; empty asks.
inline constexpr SettingRowOf<QString> kDefaultReceivingLocation{
    SettingRow::text("supplier_default_receiving_location"_L1, "", Device).labelled("Default receiving location"),
    trimmedText};
} // namespace suppliers_settings

extern const state::NotifierProvider<TextSetting> defaultReceivingLocationProvider;

// Adds the suppliers area's rows with their holders.
void addSuppliersSettings(AreaSettings& settings);

} // namespace ravelin
