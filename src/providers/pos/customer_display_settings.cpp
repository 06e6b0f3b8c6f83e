/*
 * Defines the per-device settings of the customer display from two small factories, one for on/off
 * flags and one for optional ids. Each factory binds a preference key to the functions that read
 * and write it, and the notifier made from those rules does the rest.
 */
#include "providers/pos/customer_display_settings.h"

#include "platform/preferences.h"

namespace ravelin {

using platform::Preferences;

namespace {

// The key names the stored value, so changing it loses the choice already saved on a device. The
// rules are captured by value because the provider's factory function runs after this one has
// returned.
state::NotifierProvider<Setting<bool>> flag(const char* name, const char* key)
{
    SettingRules<bool> rules{QString::fromLatin1(key), false, false,
        [](const Preferences& p, const QString& k) { return p.getBool(k); },
        [](Preferences& p, const QString& k, const bool& v) { p.setBool(k, v); }, {}, {}};
    return state::NotifierProvider<Setting<bool>>(
        QString::fromLatin1(name), [rules](state::Ref&) { return std::make_unique<Setting<bool>>(rules); });
}

state::NotifierProvider<Setting<std::optional<QString>>> pairing(const char* name, const char* key)
{
    // The outer optional is always filled here; the inner one tells whether a pairing is set.
    SettingRules<std::optional<QString>> rules{QString::fromLatin1(key), std::nullopt, false,
        [](const Preferences& p, const QString& k) { return std::optional<std::optional<QString>>(p.getString(k)); },
        [](Preferences& p, const QString& k, const std::optional<QString>& v) {
            if (v)
                p.setString(k, *v);
            else
                p.remove(k);
        },
        {}, {}};
    return state::NotifierProvider<Setting<std::optional<QString>>>(QString::fromLatin1(name),
        [rules](state::Ref&) { return std::make_unique<Setting<std::optional<QString>>>(rules); });
}

} // namespace

const state::NotifierProvider<Setting<bool>> customerDisplayEnabledProvider =
    flag("customerDisplayEnabledProvider", "customer_display_enabled");
const state::NotifierProvider<Setting<bool>> customerDisplayModeProvider =
    flag("customerDisplayModeProvider", "customer_display_mode");
// Till and store have separate keys, so a till can be paired without a store;
// customerDisplayStoreIdProvider then falls back to the device's own store.
const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedTillProvider =
    pairing("customerDisplayPairedTillProvider", "customer_display_paired_till_id");
const state::NotifierProvider<Setting<std::optional<QString>>> customerDisplayPairedStoreProvider =
    pairing("customerDisplayPairedStoreProvider", "customer_display_paired_store_id");

} // namespace ravelin
