#pragma once

#include "platform/document_store/document_store.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace ravelin::test {

// A device's store that, armed, stops the next commit touching a path containing a
// fragment and runs the test's work there before the store does it: another device acts
// while this one is inside its own work, suspended at a store call.
class HeldCommitStore : public platform::DocumentStore {
public:
    using Meanwhile = std::function<QCoro::Task<>()>;

    explicit HeldCommitStore(std::shared_ptr<platform::DocumentStore> own) : own_(std::move(own)) {}

    void holdAt(QString fragment, Meanwhile meanwhile)
    {
        fragment_ = std::move(fragment);
        meanwhile_ = std::move(meanwhile);
    }
    // Whether the work held for has run.
    bool held() const { return !meanwhile_; }

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override { return own_->get(std::move(query)); }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        const auto& writes = batch.writes();
        if (meanwhile_
            && std::any_of(writes.begin(), writes.end(), [&](const platform::Write& w) { return w.path.contains(fragment_); })) {
            const Meanwhile work = std::exchange(meanwhile_, nullptr);
            co_await work();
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
    Meanwhile meanwhile_;
};

} // namespace ravelin::test
