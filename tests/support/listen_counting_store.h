#pragma once

#include "platform/document_store/document_store.h"

#include <QString>

#include <algorithm>
#include <memory>

namespace ravelin::test {

// A device's store, counting the snapshots delivered to some of its listeners: a test
// waits on the count to know such a listener has read what the store held.
class ListenCountingStore : public platform::DocumentStore {
public:
    // The listeners counted: those of queries filtering on a field, or of one document.
    struct Counted {
        QString filteredField;
        QString documentPath;
    };

    ListenCountingStore(std::shared_ptr<platform::DocumentStore> own, Counted counted)
        : own_(std::move(own)), counted_(std::move(counted)), delivered_(std::make_shared<qsizetype>(0))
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
        if (!counted_.documentPath.isEmpty() && path.endsWith(counted_.documentPath))
            onSnapshot = counting(std::move(onSnapshot));
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    platform::ListenerRegistration listen(platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        const bool counted = !counted_.filteredField.isEmpty()
            && std::any_of(query.filters().cbegin(), query.filters().cend(),
                [&](const platform::Query::Filter& filter) { return filter.field == counted_.filteredField; });
        if (counted)
            onSnapshot = counting(std::move(onSnapshot));
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

private:
    template <typename Callback>
    Callback counting(Callback onSnapshot) const
    {
        return [delivered = delivered_, onSnapshot = std::move(onSnapshot)](const auto& snapshot) {
            ++*delivered;
            onSnapshot(snapshot);
        };
    }

    std::shared_ptr<platform::DocumentStore> own_;
    Counted counted_;
    // Shared with the callbacks, which may outlive a test's hold of the store.
    std::shared_ptr<qsizetype> delivered_;
};

} // namespace ravelin::test
