#pragma once

#include <QThreadPool>

#include <memory>
#include <utility>

namespace ravelin::platform {

// Lets the value go on the thread pool, so that freeing a large one never holds up the
// caller's thread; what it holds must be safe to free on another thread.
template <typename T>
void releaseInBackground(T value)
{
    QThreadPool::globalInstance()->start([held = std::make_shared<T>(std::move(value))]() mutable { held.reset(); });
}

} // namespace ravelin::platform
