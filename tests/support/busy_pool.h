#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace ravelin::test {

// Keeps every thread of the global pool running a task while it lives, so no thread is
// free.
class BusyPool {
public:
    BusyPool()
    {
        for (int i = 0; i < threads_; ++i) {
            QThreadPool::globalInstance()->start([this] {
                started_.release();
                done_.acquire();
            });
        }
        started_.acquire(threads_);
    }
    ~BusyPool()
    {
        done_.release(threads_);
        QThreadPool::globalInstance()->waitForDone();
    }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

private:
    const int threads_ = QThreadPool::globalInstance()->maxThreadCount();
    QSemaphore started_;
    QSemaphore done_;
};

} // namespace ravelin::test
