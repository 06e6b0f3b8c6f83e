#pragma once

#include "platform/document_store/document_store.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace ravelin::test {

// A device's store, counting the snapshots delivered to its listeners of queries that
// filter on one field: a test waits on the count to know such a listener has read what
// the store held.
class ListenCountingStore : public platform::DocumentStore {
public:
    ListenCountingStore(std::shared_ptr<platform::DocumentStore> own, QString filteredField)
        : own_(std::move(own)), field_(std::move(filteredField)), delivered_(std::make_shared<qsizetype>(0))
    {
    }

    qsizetype delivered() const { return *delivered_; }

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override { return own_->get(std::move(query)); }
    QCoro::Task<> commit(platform::WriteBatch batch) override { return own_->commit(std::move(batch)); }
    platform::ListenerRegistration listen(QString path, DocumentCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    platform::ListenerRegistration listen(platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        const bool counted = std::any_of(query.filters().cbegin(), query.filters().cend(),
            [&](const platform::Query::Filter& filter) { return filter.field == field_; });
        if (counted) {
            onSnapshot = [delivered = delivered_, onSnapshot = std::move(onSnapshot)](const platform::QuerySnapshot& s) {
                ++*delivered;
                onSnapshot(s);
            };
        }
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

private:
    std::shared_ptr<platform::DocumentStore> own_;
    QString field_;
    // Shared with the callbacks, which may outlive a test's hold of the store.
    std::shared_ptr<qsizetype> delivered_;
};

} // namespace ravelin::test
