/*
 * Ties a screen's lifetime to one arm() and its matching disarm(), so each screen is counted once.
 */
#include "services/shell/keep_screen_awake.h"

#include "services/shell/till_idle_controller.h"
#include "state/provider_container.h"

namespace ravelin {

KeepScreenAwake::KeepScreenAwake(std::shared_ptr<TillIdleController> idle) : idle_(std::move(idle))
{
    idle_->arm();
}

KeepScreenAwake::~KeepScreenAwake() { idle_->disarm(); }

} // namespace ravelin
