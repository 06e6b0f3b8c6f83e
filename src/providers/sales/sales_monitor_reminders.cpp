// The sales monitor's new-sale sound and its reminders: a new online sale sounds at
// once; with reminders on, the sound repeats at the reminder interval, in shop hours
// only, until every online alert is acknowledged, the maximum is reached or staff open
// a screen that shows the orders. In-store sales never sound.
#include "providers/alert_sound_provider.h"
#include "providers/people/shop_hours_provider.h"
#include "providers/sales/sales_monitor_providers.h"
#include "providers/sales/sales_settings.h"
#include "services/alert_sound_service.h"
#include "state/provider_container.h"

#include <algorithm>

namespace ravelin {

namespace {

bool soundOn(state::ProviderContainer& container) { return container.notifier(salesAlertSoundEnabledProvider).ensureLoaded(); }

void playNewOrder(state::ProviderContainer& container)
{
    if (const auto sounds = container.read(alertSoundServiceProvider))
        sounds->playOnlineOrder();
}

} // namespace

void SalesMonitorNotifier::newOnlineSale()
{
    if (!soundOn(*container_))
        return;
    remindersSilenced_ = false;
    playNewOrder(*container_);
    reminderCount_ = 0;
    scheduleReminder();
}

void SalesMonitorNotifier::scheduleReminder()
{
    reminderTimer_->cancel();
    if (remindersSilenced_ || !remindersEnabled_ || !soundOn(*container_))
        return;
    if (reminderMax_ >= 1 && reminderCount_ >= reminderMax_)
        return;
    const qint64 seconds = std::max(reminderInterval_, sales_monitor_limits::kLeastReminderSeconds);
    reminderTimer_->start(std::chrono::seconds(seconds), [this] { reminderDue(); });
}

void SalesMonitorNotifier::reminderDue()
{
    if (!anyOnlineUnacknowledged() || !inHours())
        return;
    if (!soundOn(*container_))
        return;
    playNewOrder(*container_);
    ++reminderCount_;
    scheduleReminder();
}

void SalesMonitorNotifier::silenceReminders()
{
    remindersSilenced_ = true;
    if (reminderTimer_)
        reminderTimer_->cancel();
    reminderCount_ = 0;
}

void SalesMonitorNotifier::cancelRemindersIfAllAcknowledged()
{
    if (anyOnlineUnacknowledged())
        return;
    reminderTimer_->cancel();
    reminderCount_ = 0;
}

bool SalesMonitorNotifier::anyOnlineUnacknowledged() const
{
    return std::any_of(state().alerts.cbegin(), state().alerts.cend(), [](const SaleAlert& a) { return !a.isDismissed && a.isOnline; });
}

} // namespace ravelin
