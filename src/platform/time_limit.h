#pragma once

#include "platform/detached_task.h"

#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>

namespace ravelin::platform {

namespace detail {

template <typename T>
struct TimeLimitState {
    bool settled = false;
    std::optional<T> value;
    std::exception_ptr error;
    std::coroutine_handle<> waiting;

    void settle()
    {
        if (settled)
            return;
        settled = true;
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }

    struct Awaiter {
        std::shared_ptr<TimeLimitState> state;
        bool await_ready() const noexcept { return state->settled; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { state->waiting = handle; }
        void await_resume() const noexcept {}
    };
};

template <typename T>
QCoro::Task<> runInto(QCoro::Task<T> task, std::shared_ptr<TimeLimitState<T>> state)
{
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(task));
    } catch (...) {
        error = std::current_exception();
    }
    if (state->settled)
        co_return;
    state->value = std::move(value);
    state->error = error;
    state->settle();
}

} // namespace detail

// Awaits the task for at most `limit`: its result, its failure rethrown, or none when
// the time ran out first. The task is not cancelled: it runs on and its outcome is
// dropped (a failure after the time-out is not recorded anywhere).
template <typename T>
QCoro::Task<std::optional<T>> withinTime(QCoro::Task<T> task, std::chrono::milliseconds limit)
{
    auto state = std::make_shared<detail::TimeLimitState<T>>();
    startDetached(detail::runInto(std::move(task), state), QStringLiteral("time-limited-wait"));
    if (!state->settled)
        QTimer::singleShot(limit, [state] { state->settle(); });
    // Named first: g++ 12 destroys a temporary awaiter of a co_await twice.
    typename detail::TimeLimitState<T>::Awaiter awaiter{state};
    co_await awaiter;
    if (state->error)
        std::rethrow_exception(state->error);
    co_return std::optional<T>(state->value);
}

} // namespace ravelin::platform
