#pragma once

#include "providers/deferred_load.h"
#include "providers/setting_codec.h"
#include "providers/settings_table.h"
#include "state/provider_container.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace ravelin::platform {
class Preferences;
}

namespace ravelin {

namespace detail {
platform::Preferences& settingPreferences(state::ProviderContainer& container);
void pushSetting(state::ProviderContainer& container, const SettingRow& row, const QVariant& value);
void recordSettingFailure(const QString& key);
// Logs the failure being handled and shows it: a setting that was not saved.
void reportSettingSaveFailure(state::ProviderContainer& container, const SettingRow& row, const QString& key);
} // namespace detail

// How one device setting is kept: its row (key, and whether and where a change is
// pushed to the store configuration) and default, how a stored value loads and how a
// new one is normalised, stored and given as the value pushed.
template <typename T>
struct SettingRules {
    SettingRow row;
    T defaultValue{};
    // The value to show once loaded; nothing keeps the default.
    std::function<std::optional<T>(const platform::Preferences&, const QString& key)> load;
    std::function<void(platform::Preferences&, const QString& key, const T& value)> store;
    std::function<T(T)> normalise;
    std::function<QVariant(const T&)> pushValue;
};

// One device setting: the default at once, the stored value once it has loaded (a
// moment later, on the UI thread), and set() changing the value at once, then storing
// and pushing it. set() reports nothing to its caller: a failed write is logged and
// shown (backgroundFailuresProvider), is not pushed, and the new value stays for the
// rest of the run.
template <typename T>
class Setting : public state::Notifier<T> {
public:
    explicit Setting(SettingRules<T> rules) : rules_(std::move(rules)), key_(rules_.row.key) {}

    const QString& key() const { return key_; }

    T build(state::Ref& ref) override
    {
        container_ = &ref.container();
        ++generation_;
        loaded_ = false;
        return rules_.defaultValue;
    }

    // The value as stored: read from the preferences at once when the load after the
    // last build has not run yet, for an action taken just after the holder was made
    // or rebuilt (its first read, a shared-settings apply).
    T ensureLoaded()
    {
        if (!loaded_) {
            ++generation_;
            loaded_ = true;
            if (const auto loaded = loadValue())
                this->setState(*loaded);
        }
        return this->state();
    }

    void set(T value)
    {
        if (rules_.normalise)
            value = rules_.normalise(std::move(value));
        loaded_ = true;
        this->setState(value);
        if (!storeValue(value))
            return;
        if (rules_.row.sharing == Sharing::Pushed)
            detail::pushSetting(*container_, rules_.row, rules_.pushValue(value));
    }

protected:
    void didBuild(state::Ref&) override
    {
        loadAfterBuild(this, generation_, [this] {
            loaded_ = true;
            if (const auto loaded = loadValue())
                this->setState(*loaded);
        });
    }

    std::optional<T> loadValue() const
    {
        try {
            return rules_.load(detail::settingPreferences(*container_), key_);
        } catch (...) {
            detail::recordSettingFailure(key_);
            return std::nullopt;
        }
    }
    bool storeValue(const T& value) const
    {
        try {
            rules_.store(detail::settingPreferences(*container_), key_, value);
            return true;
        } catch (...) {
            detail::reportSettingSaveFailure(*container_, rules_.row, key_);
            return false;
        }
    }

    SettingRules<T> rules_;
    QString key_;
    state::ProviderContainer* container_ = nullptr;
    int generation_ = 0;
    bool loaded_ = false;
};

// The rules of a holder of the row: its key and default, its codec and the row's
// normaliser.
template <typename T>
SettingRules<T> settingRules(const SettingRowOf<T>& row)
{
    using Codec = SettingCodec<T>;
    if (row.kind != Codec::kind)
        detail::settingRowFault(row, "is held as another kind than its row gives");
    SettingRules<T> rules{row, Codec::defaultOf(row), &Codec::load, &Codec::store, {}, &Codec::toValue};
    if (row.normalise)
        rules.normalise = row.normalise;
    return rules;
}

using FlagSetting = Setting<bool>;
using IntegerSetting = Setting<qint64>;
using DecimalSetting = Setting<double>;
using TextSetting = Setting<QString>;

// The provider of a holder of class N built from the row; adjust changes its rules
// (a stricter load) before the holder gets them.
template <typename N>
state::NotifierProvider<N> settingProvider(const char* name, const SettingRowOf<typename N::State>& row,
    std::function<void(SettingRules<typename N::State>&)> adjust = {})
{
    SettingRules<typename N::State> rules = settingRules<typename N::State>(row);
    if (adjust)
        adjust(rules);
    return state::NotifierProvider<N>(
        QString::fromLatin1(name), [rules = std::move(rules)](state::Ref&) { return std::make_unique<N>(rules); });
}

} // namespace ravelin
