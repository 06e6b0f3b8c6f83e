#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

#include <qcoro/qcorotask.h>

#include <functional>

namespace ravelin::test {

// Runs the event loop until the condition holds or the time is up; true when it held.
bool processUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for a while, so queued work and timers can run.
void processFor(int ms);

// Awaits a task from a test by running the event loop until it finishes.
template <typename T>
T await(QCoro::Task<T>&& task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace ravelin::test
