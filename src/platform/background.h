#pragma once

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace ravelin::platform {

// Runs the function on the thread pool and resumes the caller on its own thread with
// the result. An exception the function throws reaches the caller as it was thrown
// (the thread pool alone would wrap it in QUnhandledException). The function must
// take everything it uses by value.
//
// Name the function before awaiting: g++ 12 destroys a lambda with captures that is
// written inside a co_await operand twice.
template <typename Function>
QCoro::Task<std::invoke_result_t<Function>> runInBackground(QThreadPool* pool, Function function);

template <typename Function>
QCoro::Task<std::invoke_result_t<Function>> runInBackground(Function function)
{
    return runInBackground(QThreadPool::globalInstance(), std::move(function));
}

namespace detail {
// The result comes back through a holder of its own, not as the future's result: a
// future keeps a copy of its result while any copy of it lives, and the coroutine
// library's watcher holds one until the event loop deletes it at a later turn. A large
// result whose last copy that was (its caller done with it by then) would be let go on
// the caller's thread at that turn, in the middle of whatever the loop runs next.
template <typename Result>
struct Outcome {
    std::optional<Result> value;
    std::exception_ptr error;
};
} // namespace detail

// Work handed to a pool, whose result is awaited later (resultOf) on a thread that runs
// an event loop. It may be started from any thread, a job of the pool among them, so
// that one step follows another on the pool without waiting for a turn of the caller's
// loop in between.
template <typename Result>
struct BackgroundJob {
    QFuture<void> done;
    std::shared_ptr<detail::Outcome<Result>> outcome;
};

template <typename Function>
BackgroundJob<std::invoke_result_t<Function>> startInBackground(QThreadPool* pool, Function function)
{
    const auto outcome = std::make_shared<detail::Outcome<std::invoke_result_t<Function>>>();
    auto work = [function = std::move(function), outcome]() mutable {
        try {
            outcome->value.emplace(function());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    };
    return {QtConcurrent::run(pool, std::move(work)), outcome};
}

// The job's result once it is done, on the caller's thread; what it threw, as thrown.
template <typename Result>
QCoro::Task<Result> resultOf(BackgroundJob<Result> job)
{
    co_await job.done;
    if (job.outcome->error)
        std::rethrow_exception(job.outcome->error);
    co_return std::move(*job.outcome->value);
}

// The same on the given pool (one of a single thread runs its work in the order asked).
template <typename Function>
QCoro::Task<std::invoke_result_t<Function>> runInBackground(QThreadPool* pool, Function function)
{
    using Result = std::invoke_result_t<Function>;
    if constexpr (std::is_void_v<Result>) {
        auto work = [function = std::move(function)]() mutable {
            try {
                function();
            } catch (...) {
                return std::current_exception();
            }
            return std::exception_ptr();
        };
        const std::exception_ptr error = co_await QtConcurrent::run(pool, std::move(work));
        if (error)
            std::rethrow_exception(error);
    } else {
        BackgroundJob<Result> job = startInBackground(pool, std::move(function));
        co_return co_await resultOf(std::move(job));
    }
}

} // namespace ravelin::platform
