#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace ravelin::test {

// Runs the event loop until the condition holds or the time is up; true when it held.
bool processUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for a while, so queued work and timers can run: for a check that
// something does not happen. A check of what does happen waits for it (processUntil, or
// the checks below).
void processFor(int ms);

namespace detail {
// What an awaited task ended with, shared with the coroutine that awaits it: a task still
// running when the wait gives up writes here, not into the waiting test's frame.
template <typename T>
struct Settled {
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
};
template <>
struct Settled<void> {
    std::exception_ptr error;
    bool done = false;
};

template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::shared_ptr<Settled<T>> settled)
{
    try {
        settled->result.emplace(co_await std::move(task));
    } catch (...) {
        settled->error = std::current_exception();
    }
    settled->done = true;
}
QCoro::Task<> settle(QCoro::Task<> task, std::shared_ptr<Settled<void>> settled);
} // namespace detail

// Awaits a task from a test by running the event loop until it finishes, and
// rethrows what it threw (the coroutine library's own wait swallows exceptions).
template <typename T>
T await(QCoro::Task<T>&& task, int timeoutMs = 30000)
{
    const auto settled = std::make_shared<detail::Settled<T>>();
    detail::settle(std::move(task), settled);
    if (!processUntil([&] { return settled->done; }, timeoutMs))
        throw std::runtime_error("the awaited task did not finish in time");
    if (settled->error)
        std::rethrow_exception(settled->error);
    return std::move(*settled->result);
}

inline void await(QCoro::Task<>&& task, int timeoutMs = 30000)
{
    const auto settled = std::make_shared<detail::Settled<void>>();
    detail::settle(std::move(task), settled);
    if (!processUntil([&] { return settled->done; }, timeoutMs))
        throw std::runtime_error("the awaited task did not finish in time");
    if (settled->error)
        std::rethrow_exception(settled->error);
}

} // namespace ravelin::test

// Checks of what a queued event, a timer or a reply brings about: each runs the event loop
// until its check holds or processUntil's time is up, then checks, and reports, as the
// GoogleTest check of its name does (a message can be streamed after it).
#define RAVELIN_EVENTUALLY(holds, check) \
    if (::ravelin::test::processUntil([&] { return bool(holds); }); false) { \
    } else \
        check
#define EXPECT_EVENTUALLY_TRUE(condition) RAVELIN_EVENTUALLY((condition), EXPECT_TRUE(condition))
#define ASSERT_EVENTUALLY_TRUE(condition) RAVELIN_EVENTUALLY((condition), ASSERT_TRUE(condition))
#define EXPECT_EVENTUALLY_FALSE(condition) RAVELIN_EVENTUALLY(!(condition), EXPECT_FALSE(condition))
#define ASSERT_EVENTUALLY_FALSE(condition) RAVELIN_EVENTUALLY(!(condition), ASSERT_FALSE(condition))
#define EXPECT_EVENTUALLY_EQ(actual, expected) RAVELIN_EVENTUALLY((actual) == (expected), EXPECT_EQ(actual, expected))
#define ASSERT_EVENTUALLY_EQ(actual, expected) RAVELIN_EVENTUALLY((actual) == (expected), ASSERT_EQ(actual, expected))
#define EXPECT_EVENTUALLY_NE(actual, other) RAVELIN_EVENTUALLY((actual) != (other), EXPECT_NE(actual, other))
#define ASSERT_EVENTUALLY_NE(actual, other) RAVELIN_EVENTUALLY((actual) != (other), ASSERT_NE(actual, other))
