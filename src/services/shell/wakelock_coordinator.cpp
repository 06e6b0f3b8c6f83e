/*
 * Switches the lock on as the set of reasons stops being empty and off as it empties again, so one
 * release ends a reason however often it was acquired.
 */
#include "services/shell/wakelock_coordinator.h"

#include "platform/screen_wake_lock.h"

namespace ravelin {

void WakelockCoordinator::acquire(const QString& reason)
{
    const bool wasEmpty = reasons_.isEmpty();
    if (reasons_.contains(reason))
        return;
    reasons_.insert(reason);
    if (wasEmpty)
        lock_->setOn(true);
}

void WakelockCoordinator::release(const QString& reason)
{
    if (!reasons_.remove(reason))
        return;
    if (reasons_.isEmpty())
        lock_->setOn(false);
}

} // namespace ravelin
