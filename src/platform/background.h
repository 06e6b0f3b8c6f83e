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
        // The result comes back through a holder of its own, not as the future's
        // result: a future keeps a copy of its result while any copy of it lives, and
        // the coroutine library's watcher holds one until the event loop deletes it at
        // a later turn. A large result whose last copy that was (its caller done with
        // it by then) would be let go on the caller's thread at that turn, in the middle
        // of whatever the loop runs next.
        struct Outcome {
            std::optional<Result> value;
            std::exception_ptr error;
        };
        const auto outcome = std::make_shared<Outcome>();
        auto work = [function = std::move(function), outcome]() mutable {
            try {
                outcome->value.emplace(function());
            } catch (...) {
                outcome->error = std::current_exception();
            }
        };
        QFuture<void> done = QtConcurrent::run(pool, std::move(work));
        co_await done;
        if (outcome->error)
            std::rethrow_exception(outcome->error);
        co_return std::move(*outcome->value);
    }
}

} // namespace ravelin::platform
