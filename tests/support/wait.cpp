#include "support/wait.h"

namespace ravelin::test {

bool processUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

void processFor(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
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
