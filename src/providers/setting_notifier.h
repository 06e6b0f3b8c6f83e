#pragma once

#include "providers/deferred_load.h"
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
void pushSetting(state::ProviderContainer& container, const QString& key, const QVariant& value);
void recordSettingFailure(const QString& key);
// Ends the program: a holder was built from a row of another kind.
[[noreturn]] void settingKindMismatch(const SettingRow& row);
} // namespace detail

// How one device setting is kept: its preferences key and default, how a stored value
// loads and how a new one is normalised and stored, and whether a change is pushed to
// the store configuration.
template <typename T>
struct SettingRules {
    QString key;
    T defaultValue{};
    bool pushes = false;
    // The value to show once loaded; nothing keeps the default.
    std::function<std::optional<T>(const platform::Preferences&, const QString& key)> load;
    std::function<void(platform::Preferences&, const QString& key, const T& value)> store;
    std::function<T(T)> normalise;
    std::function<QVariant(const T&)> pushValue;
};

// One device setting: the default at once, the stored value once it has loaded (a
// moment later, on the UI thread), and set() changing the value at once, then storing
// and pushing it. set() reports nothing: a failed write is recorded in the crash log
// and the new value stays for the rest of the run.
template <typename T>
class Setting : public state::Notifier<T> {
public:
    explicit Setting(SettingRules<T> rules) : rules_(std::move(rules)) {}

    const QString& key() const { return rules_.key; }

    T build(state::Ref& ref) override
    {
        container_ = &ref.container();
        ++generation_;
        return rules_.defaultValue;
    }

    void set(T value)
    {
        if (rules_.normalise)
            value = rules_.normalise(std::move(value));
        this->setState(value);
        if (!storeValue(value))
            return;
        if (rules_.pushes)
            pushValue(rules_.pushValue ? rules_.pushValue(value) : QVariant::fromValue(value));
    }

protected:
    void didBuild(state::Ref&) override
    {
        loadAfterBuild(this, generation_, [this] {
            if (const auto loaded = loadValue())
                this->setState(*loaded);
        });
    }

    std::optional<T> loadValue() const
    {
        try {
            return rules_.load(detail::settingPreferences(*container_), rules_.key);
        } catch (...) {
            detail::recordSettingFailure(rules_.key);
            return std::nullopt;
        }
    }
    bool storeValue(const T& value) const
    {
        try {
            rules_.store(detail::settingPreferences(*container_), rules_.key, value);
            return true;
        } catch (...) {
            detail::recordSettingFailure(rules_.key);
            return false;
        }
    }
    void pushValue(const QVariant& value) const { detail::pushSetting(*container_, rules_.key, value); }

    SettingRules<T> rules_;
    state::ProviderContainer* container_ = nullptr;
    int generation_ = 0;
};

// How a holder's value of type T is kept in the preferences, and its default taken
// from its row. The holders of other types give their own.
template <typename T>
struct SettingCodec;

template <>
struct SettingCodec<bool> {
    static constexpr SettingKind kind = SettingKind::Flag;
    static bool defaultOf(const SettingRow& row) { return row.defaultNumber != 0; }
    static std::optional<bool> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const bool& value);
};

template <>
struct SettingCodec<qint64> {
    static constexpr SettingKind kind = SettingKind::Whole;
    static qint64 defaultOf(const SettingRow& row) { return qint64(row.defaultNumber); }
    static std::optional<qint64> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const qint64& value);
};

template <>
struct SettingCodec<double> {
    static constexpr SettingKind kind = SettingKind::Fraction;
    static double defaultOf(const SettingRow& row) { return row.defaultNumber; }
    static std::optional<double> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const double& value);
};

// A text absent from the preferences loads as "".
template <>
struct SettingCodec<QString> {
    static constexpr SettingKind kind = SettingKind::Text;
    static QString defaultOf(const SettingRow& row) { return row.defaultText; }
    static std::optional<QString> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const QString& value);
};

// A text that may be absent: none removes the key and is pushed as null.
template <>
struct SettingCodec<std::optional<QString>> {
    static constexpr SettingKind kind = SettingKind::Text;
    static std::optional<QString> defaultOf(const SettingRow&) { return std::nullopt; }
    static std::optional<std::optional<QString>> load(const platform::Preferences& prefs, const QString& key);
    static void store(platform::Preferences& prefs, const QString& key, const std::optional<QString>& value);
    static QVariant push(const std::optional<QString>& value);
};

// The rules of a holder of the row: its key and default, its codec, and pushed when the
// row is.
template <typename T>
SettingRules<T> settingRules(const SettingRow& row)
{
    using Codec = SettingCodec<T>;
    if (row.kind != Codec::kind)
        detail::settingKindMismatch(row);
    SettingRules<T> rules{QString(row.key), Codec::defaultOf(row), row.sharing == Sharing::Pushed, &Codec::load,
        &Codec::store, {}, {}};
    if constexpr (requires { &Codec::push; })
        rules.pushValue = &Codec::push;
    return rules;
}

// The provider of a holder of class N built from the row; adjust changes its rules
// (a normalisation, a stricter load) before the holder gets them.
template <typename N>
state::NotifierProvider<N> settingProvider(const char* name, const SettingRow& row,
    std::function<void(SettingRules<typename N::State>&)> adjust = {})
{
    SettingRules<typename N::State> rules = settingRules<typename N::State>(row);
    if (adjust)
        adjust(rules);
    return state::NotifierProvider<N>(
        QString::fromLatin1(name), [rules = std::move(rules)](state::Ref&) { return std::make_unique<N>(rules); });
}

} // namespace ravelin
