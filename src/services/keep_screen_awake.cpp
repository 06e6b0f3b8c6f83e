/*
 * Ties the idle controller's arm() and disarm() to one object's lifetime, so they stay paired
 * however the screen ends.
 */
#include "services/keep_screen_awake.h"

#include "providers/device_providers.h"
#include "services/till_idle_controller.h"

namespace ravelin {

KeepScreenAwake::KeepScreenAwake(state::ProviderContainer& container) : idle_(container.read(tillIdleProvider))
{
    idle_->arm();
}

KeepScreenAwake::~KeepScreenAwake() { idle_->disarm(); }

} // namespace ravelin
