#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

namespace ravelin::test {

// Runs the event loop until the condition holds or the time is up; true when it held.
bool processUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for a while, so queued work and timers can run.
void processFor(int ms);

namespace detail {
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error, bool& done)
{
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
}
QCoro::Task<> settle(QCoro::Task<> task, std::exception_ptr& error, bool& done);
} // namespace detail

// Awaits a task from a test by running the event loop until it finishes, and
// rethrows what it threw (the coroutine library's own wait swallows exceptions).
template <typename T>
T await(QCoro::Task<T>&& task, int timeoutMs = 30000)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    detail::settle(std::move(task), result, error, done);
    if (!processUntil([&] { return done; }, timeoutMs))
        throw std::runtime_error("the awaited task did not finish in time");
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<>&& task, int timeoutMs = 30000)
{
    std::exception_ptr error;
    bool done = false;
    detail::settle(std::move(task), error, done);
    if (!processUntil([&] { return done; }, timeoutMs))
        throw std::runtime_error("the awaited task did not finish in time");
    if (error)
        std::rethrow_exception(error);
}

} // namespace ravelin::test
