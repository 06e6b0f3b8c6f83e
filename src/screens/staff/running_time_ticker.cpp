/*
 * Calls a callback again and again while one widget is visible, using a one-shot timer that each
 * tick arms anew; the widget's show and hide events start and cancel it.
 */
#include "screens/staff/running_time_ticker.h"

#include "platform/one_shot_timer.h"
#include "providers/device_providers.h"
#include "state/provider_container.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace ravelin::staff {

RunningTimeTicker::RunningTimeTicker(QWidget* shown, state::ProviderContainer& container, std::function<void()> onTick)
    : QObject(shown), shown_(shown), container_(container), onTick_(std::move(onTick))
{
    shown_->installEventFilter(this);
    // A widget already on screen may send no further show event, so the first wait starts here.
    if (shown_->isVisible())
        arm();
}

RunningTimeTicker::~RunningTimeTicker()
{
    if (timer_)
        timer_->cancel();
}

bool RunningTimeTicker::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == shown_) {
        if (event->type() == QEvent::Show)
            arm();
        else if (event->type() == QEvent::Hide && timer_)
            timer_->cancel();
    }
    return QObject::eventFilter(watched, event);
}

void RunningTimeTicker::arm()
{
    if (!timer_)
        timer_ = container_.read(timerFactoryProvider)();
    timer_->start(std::chrono::milliseconds(kTickMs), [self = QPointer<RunningTimeTicker>(this)] {
        // A tick that finds the widget hidden does not re-arm, which ends the chain until the next
        // show.
        if (!self || !self->shown_->isVisible())
            return;
        self->onTick_();
        self->arm();
    });
}

} // namespace ravelin::staff
