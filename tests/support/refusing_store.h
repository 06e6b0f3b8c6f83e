#pragma once

#include "platform/document_store/document_store.h"
#include "platform/error.h"

#include <QList>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace ravelin::test {

// The embedded store, refusing the commits that touch a path containing a fragment, as
// often as told, after letting so many such commits through.
class RefusingStore : public platform::DocumentStore {
public:
    static inline const QString kRefused = QStringLiteral("The disk refused the write.");
    static inline const QString kRefusedRead = QStringLiteral("The disk refused the read.");

    explicit RefusingStore(std::shared_ptr<platform::DocumentStore> own) : own_(std::move(own)) {}
    void refuse(QString fragment, int skip = 0, int times = 1) { rules_.append({std::move(fragment), skip, times}); }
    // Refuses nothing from now on.
    void clearRules() { rules_.clear(); }

    QString databaseId() const override { return own_->databaseId(); }
    bool isThisComputersOwn() const override { return own_->isThisComputersOwn(); }
    QCoro::Task<platform::DocumentSnapshot> get(QString path) override { return own_->get(std::move(path)); }
    // Reads of a collection whose path contains the fragment fail while refused.
    void refuseReads(QString fragment) { refusedReads_ = std::move(fragment); }
    QCoro::Task<platform::QuerySnapshot> get(platform::Query query) override
    {
        if (!refusedReads_.isEmpty() && query.collection().contains(refusedReads_))
            throw Error(kRefusedRead);
        co_return co_await own_->get(std::move(query));
    }
    QCoro::Task<> commit(platform::WriteBatch batch) override
    {
        if (refuses(batch))
            throw Error(kRefused);
        co_await own_->commit(std::move(batch));
    }
    platform::ListenerRegistration listen(QString path, DocumentCallback onSnapshot, ErrorCallback onError) override
    {
        return own_->listen(std::move(path), std::move(onSnapshot), std::move(onError));
    }
    // Live queries of a collection whose path contains the fragment, started while
    // refused, report the refused read as their error and deliver nothing.
    void refuseListens(QString fragment) { refusedListens_ = std::move(fragment); }
    platform::ListenerRegistration listen(platform::Query query, QueryCallback onSnapshot, ErrorCallback onError) override
    {
        if (!refusedListens_.isEmpty() && query.collection().contains(refusedListens_)) {
            QTimer::singleShot(0, [onError = std::move(onError)] { onError(kRefusedRead); });
            return {};
        }
        return own_->listen(std::move(query), std::move(onSnapshot), std::move(onError));
    }

private:
    struct Rule {
        QString fragment;
        int skip;
        int times;
    };
    bool refuses(const platform::WriteBatch& batch)
    {
        for (qsizetype i = 0; i < rules_.size(); ++i) {
            Rule& rule = rules_[i];
            const auto& writes = batch.writes();
            if (std::none_of(writes.begin(), writes.end(), [&](const platform::Write& w) { return w.path.contains(rule.fragment); }))
                continue;
            if (rule.skip > 0) {
                --rule.skip;
                return false;
            }
            if (--rule.times <= 0)
                rules_.removeAt(i);
            return true;
        }
        return false;
    }

    std::shared_ptr<platform::DocumentStore> own_;
    QList<Rule> rules_;
    QString refusedReads_;
    QString refusedListens_;
};

} // namespace ravelin::test
