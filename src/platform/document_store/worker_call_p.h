#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ravelin::platform {

// Awaits a job run on a thread pool. The awaiting coroutine always resumes from the
// event loop of the application's thread, through a call posted by the job when it
// is done: so with a pool of one thread results come back in the order the jobs ran,
// and never inside the call that started the job. The pool runs every job it was
// given before it is destroyed, so the coroutine always resumes.
//
// Await it as a named variable, not as a temporary: g++ 12 destroys temporaries of a
// co_await operand twice.
template <typename T>
class WorkerCall {
public:
    WorkerCall(QThreadPool& pool, std::function<T()> job) : pool_(pool), job_(std::move(job)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> awaiting)
    {
        pool_.start([outcome = outcome_, job = std::move(job_), awaiting] {
            try {
                outcome->value.emplace(job());
            } catch (...) {
                outcome->error = std::current_exception();
            }
            QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                                      Qt::QueuedConnection);
        });
    }

    T await_resume()
    {
        if (outcome_->error)
            std::rethrow_exception(outcome_->error);
        return std::move(*outcome_->value);
    }

private:
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };

    QThreadPool& pool_;
    std::function<T()> job_;
    std::shared_ptr<Outcome> outcome_ = std::make_shared<Outcome>();
};

} // namespace ravelin::platform
