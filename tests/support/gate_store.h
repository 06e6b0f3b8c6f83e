#pragma once

#include "platform/document_store/document_store.h"

#include <QString>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace ravelin::test {

// A device's store that holds its next commit touching a path containing a fragment
// before the store sees it, until released: so that a test keeps one device inside an
// action, suspended at that store call, while another device does the same thing.
class GateStore : public platform::DocumentStore {
public:
    explicit GateStore(std::shared_ptr<platform::DocumentStore> own) : own_(std::move(own)) {}

    void holdNext(QString fragment)
    {
        fragment_ = std::move(fragment);
        armed_ = true;
        held_ = false;
        released_ = false;
    }
    // A commit is waiting at the gate.
    bool holding() const { return held_ && !released_; }
    // Lets the commit held go on; a gate no commit reached is taken down.
    void release()
    {
        released_ = true;
        armed_ = false;
    }

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override { return own_->get(std::move(query)); }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        const auto& writes = batch.writes();
        if (armed_ && std::any_of(writes.begin(), writes.end(), [&](const platform::Write& w) { return w.path.contains(fragment_); })) {
            armed_ = false;
            held_ = true;
            while (!released_)
                co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        }
        co_await own_->commit(std::move(batch));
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
    std::shared_ptr<platform::DocumentStore> own_;
    QString fragment_;
    bool armed_ = false;
    bool held_ = false;
    bool released_ = false;
};

} // namespace ravelin::test
