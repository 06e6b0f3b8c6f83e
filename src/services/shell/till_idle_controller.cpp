/*
 * Runs the till's idle watch: arm() starts the ticker and takes the wakelock, onTick() compares
 * the time since lastInteraction_ with the two limits, and standDown() stops both. Interactions
 * and running payments restart the idle time by moving lastInteraction_ to the present. Screens
 * share the one watch through armCount_.
 */
#include "services/shell/till_idle_controller.h"

#include "services/shell/wakelock_coordinator.h"

namespace ravelin {

TillIdleController::TillIdleController(std::shared_ptr<WakelockCoordinator> wakelock, Hooks hooks)
    : wakelock_(std::move(wakelock)), hooks_(std::move(hooks)), lastInteraction_(hooks_.now())
{
    ticker_.setInterval(kTickSeconds * 1000);
    connect(&ticker_, &QTimer::timeout, this, &TillIdleController::onTick);
}

TillIdleController::~TillIdleController()
{
    ticker_.stop();
    if (wakelockHeld_)
        wakelock_->release(kReason);
}

void TillIdleController::arm()
{
    ++armCount_;
    userCleared_ = false;
    lastInteraction_ = hooks_.now();
    // A further screen only raises the count and restarts the idle time; the running ticker and
    // the wakelock are kept.
    if (active_)
        return;
    active_ = true;
    enableWakelock();
    if (!ticker_.isActive())
        ticker_.start();
}

void TillIdleController::disarm()
{
    if (armCount_ > 0)
        --armCount_;
    // Once the user has been cleared the watch runs on to its own stand-down.
    if (armCount_ < 1 && !userCleared_)
        standDown();
}

void TillIdleController::registerInteraction()
{
    if (!active_)
        return;
    lastInteraction_ = hooks_.now();
    if (!wakelockHeld_)
        enableWakelock();
}

void TillIdleController::onTick()
{
    if (!active_)
        return;
    const QDateTime now = hooks_.now();
    if (hooks_.paymentBusy()) {
        lastInteraction_ = now;
        if (!wakelockHeld_)
            enableWakelock();
        return;
    }
    // Idle time is judged only at ticks: if it reads 595 at one tick, the user is cleared at the
    // next, at about 615.
    const qint64 idle = lastInteraction_.secsTo(now);
    if (idle >= kStandDownAfterSeconds) {
        standDown();
        return;
    }
    if (idle >= kClearAfterSeconds && !userCleared_) {
        if (hooks_.userSelected())
            hooks_.clearUser();
        // Set even when no user was selected, since disarm() reads it to leave the watch running.
        userCleared_ = true;
    }
}

void TillIdleController::standDown()
{
    active_ = false;
    userCleared_ = false;
    ticker_.stop();
    if (wakelockHeld_) {
        wakelockHeld_ = false;
        wakelock_->release(kReason);
    }
}

void TillIdleController::enableWakelock()
{
    wakelockHeld_ = true;
    wakelock_->acquire(kReason);
}

} // namespace ravelin
