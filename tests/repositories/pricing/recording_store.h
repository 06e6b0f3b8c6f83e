#pragma once

#include "platform/document_store/document_store.h"

#include <functional>
#include <memory>
#include <vector>

namespace ravelin::test {

// A store, keeping every query asked and the size of every batch committed, and running a step
// of the test before the next commit (once) where one is given.
class RecordingStore : public platform::DocumentStore {
public:
    explicit RecordingStore(std::shared_ptr<platform::DocumentStore> own) : own_(std::move(own)) {}

    std::vector<int> batchSizes;
    // Every query asked, in order.
    std::vector<platform::Query> queries;
    std::function<QCoro::Task<>()> beforeNextCommit;

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override
    {
        queries.push_back(query);
        return own_->get(std::move(query));
    }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        if (auto step = std::exchange(beforeNextCommit, nullptr))
            co_await step();
        batchSizes.push_back(batch.size());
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
};

} // namespace ravelin::test
