#include "platform/reply_wait.h"

#include <QNetworkReply>
#include <QTimer>

#include <coroutine>
#include <memory>
#include <utility>

namespace ravelin::platform {

namespace {

struct ReplyWait {
    bool settled = false;
    bool finished = false;
    std::coroutine_handle<> waiting;
    QMetaObject::Connection connection;

    void settle(bool hasFinished)
    {
        if (settled)
            return;
        settled = true;
        finished = hasFinished;
        QObject::disconnect(connection);
        if (auto handle = std::exchange(waiting, {}))
            handle.resume();
    }
};

struct ReplyWaitAwaiter {
    ReplyWait& wait;
    bool await_ready() const noexcept { return wait.settled; }
    void await_suspend(std::coroutine_handle<> handle) noexcept { wait.waiting = handle; }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<bool> finishedWithin(QNetworkReply* reply, std::chrono::milliseconds limit)
{
    if (reply->isFinished())
        co_return true;
    auto wait = std::make_shared<ReplyWait>();
    // Queued, so the waiting code runs after the reply's own emitting code has returned.
    wait->connection = QObject::connect(
        reply, &QNetworkReply::finished, reply, [wait] { wait->settle(true); }, Qt::QueuedConnection);
    QTimer::singleShot(limit, reply, [wait] { wait->settle(false); });
    // Named first: g++ 12 destroys a temporary awaiter of a co_await twice.
    ReplyWaitAwaiter awaiter{*wait};
    co_await awaiter;
    co_return wait->finished;
}

} // namespace ravelin::platform
