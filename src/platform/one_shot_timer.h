#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace ravelin::platform {

// A timer that fires once after its delay; starting it again replaces what was
// pending. Behind an interface so that a test can drive it from a clock of its own
// instead of waiting.
class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> onFire) = 0;
    virtual void cancel() = 0;
};

using OneShotTimerFactory = std::function<std::unique_ptr<OneShotTimer>()>;

// The event loop's timer: it fires on the thread that started it.
std::unique_ptr<OneShotTimer> makeEventLoopTimer();

} // namespace ravelin::platform
