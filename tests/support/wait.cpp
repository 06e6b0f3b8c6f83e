#include "support/wait.h"

#include <QAbstractEventDispatcher>
#include <QTimer>

namespace ravelin::test {

namespace {
// A timer ticking every millisecond while a wait runs: what a condition waits for may
// change on another thread without posting an event here, and the tick bounds how late
// the wait sees it.
struct EventWaitTick {
    QTimer timer;
    EventWaitTick()
    {
        timer.setTimerType(Qt::PreciseTimer);
        if (QThread::currentThread()->eventDispatcher())
            timer.start(1);
    }
};

// Handles the events waiting, or sleeps until the next one (at the latest the tick)
// arrives and handles it: the condition is looked at again as soon as anything happens,
// not after a fixed sleep.
void handleOrAwaitEvents()
{
    // A thread without an event loop of its own has no tick to wake it: it sleeps.
    if (!QThread::currentThread()->eventDispatcher()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

bool processUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    const EventWaitTick tick;
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        handleOrAwaitEvents();
    }
    return true;
}

void processFor(int ms)
{
    QDeadlineTimer deadline(ms);
    const EventWaitTick tick;
    while (!deadline.hasExpired())
        handleOrAwaitEvents();
}

namespace detail {
QCoro::Task<> settle(QCoro::Task<> task, std::shared_ptr<Settled<void>> settled)
{
    try {
        co_await std::move(task);
    } catch (...) {
        settled->error = std::current_exception();
    }
    settled->done = true;
}
} // namespace detail

} // namespace ravelin::test
