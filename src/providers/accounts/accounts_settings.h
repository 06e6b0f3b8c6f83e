#pragma once

#include "providers/setting_notifier.h"

#include <QString>

#include <optional>

// The accounts area's settings: the online store's locations of the shop and the bar,
// older than the location roles, which keep them in step with their defaults.
namespace ravelin {

class AreaSettings;

namespace accounts_settings {
using namespace Qt::Literals::StringLiterals;
using enum Sharing;

inline constexpr SettingRowOf<std::optional<QString>> kShopLocationId{
    SettingRow::text("shop_location_id"_L1, "", Pushed, "shopLocationId").leftOutWhenAbsent()};
inline constexpr SettingRowOf<std::optional<QString>> kBarLocationId{
    SettingRow::text("bar_location_id"_L1, "", Pushed, "barLocationId").leftOutWhenAbsent().labelled(
        "Bar stock location")};
} // namespace accounts_settings

// The shop's or the bar's online-store location id; absent removes the key.
class LocationIdNotifier : public Setting<std::optional<QString>> {
    Q_OBJECT
public:
    using Setting::Setting;
};
using ShopLocationIdNotifier = LocationIdNotifier;
using BarLocationIdNotifier = LocationIdNotifier;

extern const state::NotifierProvider<LocationIdNotifier> shopLocationIdProvider;
extern const state::NotifierProvider<LocationIdNotifier> barLocationIdProvider;

// Adds the accounts area's rows with their holders. (The holder of the location roles,
// which reads these rows, is added by the area's entry.)
void addAccountsSettings(AreaSettings& settings);

} // namespace ravelin
