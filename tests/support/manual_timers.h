#pragma once

#include "platform/one_shot_timer.h"

#include <QDateTime>

#include <chrono>
#include <memory>
#include <vector>

namespace ravelin::test {

// Single-shot timers driven by the test's clock instead of the event loop: advance()
// moves the clock on and fires, in time order, every timer that falls due on the way
// (timers started by a firing one included).
class ManualTimers {
public:
    explicit ManualTimers(QDateTime& now) : now_(now) {}

    platform::OneShotTimerFactory factory();
    void advance(std::chrono::milliseconds by);
    // Timers started and neither fired nor cancelled.
    int pending() const;

    struct Slot;

private:
    QDateTime& now_;
    std::vector<std::weak_ptr<Slot>> slots_;
};

} // namespace ravelin::test
