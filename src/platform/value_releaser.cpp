#include "platform/value_releaser.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace ravelin::platform {

namespace {
// Linux gives each thread a niceness of its own; 5 above the caller's weighs about a
// third of a thread at the caller's.
void lowerReleasingPriority()
{
#ifdef Q_OS_LINUX
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    ::setpriority(PRIO_PROCESS, thread, ::getpriority(PRIO_PROCESS, thread) + 5);
#endif
}
} // namespace

// Shared by the releaser and its thread, so that a thread told to stop from inside a
// value it frees (the releaser's last holder was let go there) finishes on its own.
struct ValueReleaser::Queue {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::unique_ptr<Waiting>> waiting;
    bool stopping = false;

    void run()
    {
        lowerReleasingPriority();
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (waiting.empty())
                return;
            std::unique_ptr<Waiting> next = std::move(waiting.front());
            waiting.pop_front();
            lock.unlock();
            next.reset();
            lock.lock();
        }
    }
};

ValueReleaser::ValueReleaser(qsizetype capacity)
    : capacity_(qMax<qsizetype>(capacity, 1)), queue_(std::make_shared<Queue>()), thread_([queue = queue_] { queue->run(); })
{
}

ValueReleaser::~ValueReleaser()
{
    {
        const std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->wake.notify_one();
    if (thread_.get_id() == std::this_thread::get_id())
        thread_.detach();
    else
        thread_.join();
}

void ValueReleaser::enqueue(std::unique_ptr<Waiting> held)
{
    bool queued = false;
    {
        const std::lock_guard lock(queue_->mutex);
        if (std::ssize(queue_->waiting) < capacity_) {
            queue_->waiting.push_back(std::move(held));
            queued = true;
        }
    }
    if (queued)
        queue_->wake.notify_one();
    // Otherwise the queue is full and the value is freed here, on the caller's thread.
}

} // namespace ravelin::platform
