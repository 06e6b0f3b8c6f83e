#pragma once

#include "providers/deferred_load.h"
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

} // namespace ravelin
