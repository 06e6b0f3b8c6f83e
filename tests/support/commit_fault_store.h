#pragma once

#include "platform/document_store/document_store.h"
#include "platform/error.h"

#include <QString>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace ravelin::test {

// The faults a device's store can bring to one commit.
enum class CommitFault { none, lostAnswer, refusal, killBefore, killAfter };
inline const char* const kCommitFaultNames[] = {"none", "lost answer", "refusal", "kill before", "kill after"};

// A device's store, bringing the fault it is armed with to the next commit touching a
// path containing a fragment (or, with `skip`, to the one after that many such commits):
// refused (nothing done); done and its answer lost; or the device killed before or after
// the store did it, its wait never answered (`killed` set), so that nothing it would do
// afterwards ever happens while the test runs. stop() ends those waits as the devices go.
class CommitFaultStore : public platform::DocumentStore {
public:
    CommitFaultStore(std::shared_ptr<platform::DocumentStore> own, std::shared_ptr<bool> killed)
        : own_(std::move(own)), killed_(std::move(killed))
    {
    }
    void arm(QString fragment, CommitFault fault, int skip = 0)
    {
        fragment_ = std::move(fragment);
        fault_ = fault;
        skip_ = skip;
    }
    void disarm() { fault_ = CommitFault::none; }
    // The stopped device's waits end: every commit a kill left unanswered, and any a kill
    // meets from now on, fails as on a store that has gone, so that the work waiting on
    // it ends (from the event loop) and lets go of its store and the store's connections.
    // Run as the devices go, while the containers the work runs on are still there.
    void stop()
    {
        stopped_ = true;
        for (const std::coroutine_handle<> waiting : std::exchange(unanswered_, {}))
            QTimer::singleShot(0, [waiting] { waiting.resume(); });
    }

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override { return own_->get(std::move(query)); }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        const auto& writes = batch.writes();
        bool touched = fault_ != CommitFault::none
            && std::any_of(writes.begin(), writes.end(), [&](const platform::Write& w) { return w.path.contains(fragment_); });
        if (touched && skip_ > 0) {
            --skip_;
            touched = false;
        }
        const CommitFault fault = touched ? std::exchange(fault_, CommitFault::none) : CommitFault::none;
        if (fault == CommitFault::refusal)
            throw Error(QStringLiteral("The store refused the write."));
        if (fault == CommitFault::killBefore) {
            *killed_ = true;
            co_await Unanswered{*this};
        }
        co_await own_->commit(std::move(batch));
        if (fault == CommitFault::lostAnswer)
            throw Error(QStringLiteral("The connection closed before the store answered."));
        if (fault == CommitFault::killAfter) {
            *killed_ = true;
            co_await Unanswered{*this};
        }
    }
    platform::ListenerRegistration listen(QString path, DocumentCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    platform::ListenerRegistration listen(platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

private:
    // A write whose answer never comes until the store is stopped: then it fails.
    struct Unanswered {
        CommitFaultStore& store;
        bool await_ready() const noexcept { return store.stopped_; }
        void await_suspend(std::coroutine_handle<> waiting) const { store.unanswered_.push_back(waiting); }
        void await_resume() const { throw Error(QStringLiteral("The device was stopped before the store answered.")); }
    };

    std::shared_ptr<platform::DocumentStore> own_;
    std::shared_ptr<bool> killed_;
    QString fragment_;
    CommitFault fault_ = CommitFault::none;
    int skip_ = 0;
    bool stopped_ = false;
    std::vector<std::coroutine_handle<>> unanswered_;
};

} // namespace ravelin::test
