#pragma once

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace ravelin {

// How long to wait before each read that asks the store whether a step whose answer was
// lost was done: a store still at work reads "not done" at first, so up to three reads
// are made, with growing pauses, about ten seconds in all.
struct LostAnswerPauses {
    std::vector<std::chrono::milliseconds> beforeEachRead{
        std::chrono::milliseconds(1000), std::chrono::milliseconds(3000), std::chrono::milliseconds(6000)};
};

// Asks `read` whether the step was done, once after each pause, until it says so; false
// (not done) only after the last read. `since` is when the step's outcome became
// unknown and `now` the time now: pauses already past since then are not waited again
// (a step unknown since before a restart of yesterday is read once, at once). Failures
// of `read` pass to the caller.
QCoro::Task<bool> readAfterLostAnswer(LostAnswerPauses pauses, std::optional<QDateTime> since, QDateTime now,
    std::function<QCoro::Task<bool>()> read);

} // namespace ravelin
