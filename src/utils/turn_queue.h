#pragma once

#include <QList>
#include <QTimer>

#include <coroutine>
#include <memory>

namespace ravelin {

// Lets coroutines on the UI thread take turns: each waits until every turn asked for
// before it has ended. The next one resumes from the event loop, never inside the
// call that ended the turn before it.
class TurnQueue {
public:
    struct Awaiter {
        TurnQueue* queue;
        bool await_ready() const noexcept
        {
            if (queue->busy_)
                return false;
            queue->busy_ = true;
            return true;
        }
        void await_suspend(std::coroutine_handle<> waiter) const { queue->waiting_.append(waiter); }
        void await_resume() const noexcept {}
    };

    // Await it (named, not as a temporary) to begin a turn.
    Awaiter take() { return Awaiter{this}; }
    // Ends the turn that began last; the longest waiter's turn begins.
    void release()
    {
        if (waiting_.isEmpty()) {
            busy_ = false;
            return;
        }
        const std::coroutine_handle<> next = waiting_.takeFirst();
        QTimer::singleShot(0, [next, open = open_] {
            if (*open)
                next.resume();
        });
    }
    bool idle() const { return !busy_; }
    // For when what the turns work on is gone: no waiter's turn begins any more, not even
    // one whose start is already on its way, and later turns are never taken.
    void close()
    {
        *open_ = false;
        waiting_.clear();
        busy_ = true;
    }

private:
    bool busy_ = false;
    QList<std::coroutine_handle<>> waiting_;
    std::shared_ptr<bool> open_ = std::make_shared<bool>(true);
};

} // namespace ravelin
