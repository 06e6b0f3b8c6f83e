/*
 * Measures how long the event loop is held, as the longest time between ticks of a 1 ms timer;
 * start() clears the record and stop() closes it.
 */
#include "support/event_loop_gaps.h"

#include <algorithm>

namespace ravelin::test {

EventLoopGaps::EventLoopGaps(QObject* parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(1);
    connect(&timer_, &QTimer::timeout, this, &EventLoopGaps::turn);
}

void EventLoopGaps::start()
{
    longestNs_ = 0;
    clock_.start();
    lastNs_ = 0;
    timer_.start();
}

void EventLoopGaps::stop()
{
    // Records the gap still open, which longestMs() no longer adds once the timer is inactive.
    turn();
    timer_.stop();
}

double EventLoopGaps::longestMs() const
{
    const qint64 open = timer_.isActive() ? clock_.nsecsElapsed() - lastNs_ : 0;
    return double(std::max(longestNs_, open)) / 1e6;
}

void EventLoopGaps::turn()
{
    const qint64 now = clock_.nsecsElapsed();
    longestNs_ = std::max(longestNs_, now - lastNs_);
    lastNs_ = now;
}

} // namespace ravelin::test
