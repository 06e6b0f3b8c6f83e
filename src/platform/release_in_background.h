#pragma once

#include <QThread>
#include <QThreadPool>

#include <memory>
#include <utility>

namespace ravelin::platform {

namespace detail {
// One thread at idle priority: freeing takes only a core that nothing else wants, so
// it never slows the window or the work asked of the thread pool.
struct ReleasingPool : QThreadPool {
    ReleasingPool()
    {
        setMaxThreadCount(1);
        setThreadPriority(QThread::IdlePriority);
    }
};

inline QThreadPool& releasingPool()
{
    static ReleasingPool pool;
    return pool;
}
} // namespace detail

// Lets the value go on a thread of its own, so that freeing a large one never holds up
// the caller's thread; what it holds must be safe to free on another thread.
template <typename T>
void releaseInBackground(T value)
{
    detail::releasingPool().start([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

} // namespace ravelin::platform
