/*
 * Holds the shop's weekly opening hours and keeps them in the device's preferences. A build gives
 * the defaults at once, and a deferred load then lays the stored values over them, key by key.
 * Each setter changes one part of a day in the state and writes just that part's key.
 */
#include "providers/people/shop_hours_provider.h"

#include "platform/crash_log.h"
#include "platform/error.h"
#include "platform/preferences.h"
#include "providers/deferred_load.h"
#include "providers/platform_providers.h"
#include "state/provider_container.h"

namespace ravelin {

const state::NotifierProvider<ShopHoursConfigNotifier> shopHoursConfigProvider(
    QStringLiteral("shopHoursConfigProvider"));

ShopHoursConfig ShopHoursConfigNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    // Gives the deferred load of each build its own number, which tells it from the load of an
    // earlier build.
    ++generation_;
    return ShopHoursConfig::defaults();
}

void ShopHoursConfigNotifier::didBuild(state::Ref&)
{
    loadAfterBuild(this, generation_, [this] {
        const auto prefs = container_->read(preferencesProvider);
        ShopHoursConfig loaded = ShopHoursConfig::defaults();
        for (int day = 1; day <= 7; ++day) {
            DayHours& hours = loaded.days[day];
            const std::optional<bool> open = prefs->getBool(openKey(day));
            const std::optional<qint64> start = prefs->getInt(startKey(day));
            const std::optional<qint64> end = prefs->getInt(endKey(day));
            // Tests whether a value is stored, not what it is: a day stored as closed also counts
            // as set.
            loaded.isSet = loaded.isSet || open || start || end;
            hours.isOpen = open.value_or(hours.isOpen);
            hours.openMinutes = int(start.value_or(hours.openMinutes));
            hours.closeMinutes = int(end.value_or(hours.closeMinutes));
        }
        setState(loaded);
    });
}

// A day missing from the map gives a default-constructed DayHours, so a setter can still change
// one part of it.
DayHours ShopHoursConfigNotifier::dayOrDefault(int day) const { return state().days.value(day, DayHours{}); }

void ShopHoursConfigNotifier::update(int day, DayHours hours, const std::function<void()>& store)
{
    ShopHoursConfig next = state();
    next.days.insert(day, hours);
    next.isSet = true;
    // Shown before it is stored, and kept when storing fails: the failure is logged and does not
    // reach the caller.
    setState(next);
    try {
        store();
    } catch (...) {
        platform::CrashLog::record(errorMessage(std::current_exception()), QString(), QStringLiteral("shop-hours"));
    }
}

void ShopHoursConfigNotifier::setDayOpen(int day, bool open)
{
    DayHours hours = dayOrDefault(day);
    hours.isOpen = open;
    update(day, hours, [&] { container_->read(preferencesProvider)->setBool(openKey(day), open); });
}

void ShopHoursConfigNotifier::setDayStart(int day, int minutes)
{
    DayHours hours = dayOrDefault(day);
    hours.openMinutes = minutes;
    update(day, hours, [&] { container_->read(preferencesProvider)->setInt(startKey(day), minutes); });
}

void ShopHoursConfigNotifier::setDayEnd(int day, int minutes)
{
    DayHours hours = dayOrDefault(day);
    hours.closeMinutes = minutes;
    update(day, hours, [&] { container_->read(preferencesProvider)->setInt(endKey(day), minutes); });
}

} // namespace ravelin
