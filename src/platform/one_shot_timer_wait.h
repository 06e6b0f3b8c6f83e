#pragma once

#include "platform/one_shot_timer.h"

#include <chrono>
#include <coroutine>

namespace ravelin::platform {

// Awaits the timer's firing after the delay (at once for none). The awaiting coroutine
// owns the timer, so that it cannot fire once the coroutine has gone.
struct OneShotTimerWait {
    OneShotTimer& timer;
    std::chrono::milliseconds delay;

    bool await_ready() const noexcept { return delay.count() <= 0; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        timer.start(delay, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace ravelin::platform
