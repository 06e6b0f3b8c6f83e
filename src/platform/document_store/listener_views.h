#pragma once

#include "platform/document_store/document_store.h"
#include "platform/document_store/local_store_engine.h"
#include "platform/document_store/query_matcher.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace ravelin::platform {

// What one document listener shows: the document as last read or changed, and the
// snapshot last delivered, so that only a change of data gives a new snapshot.
class DocumentView {
public:
    explicit DocumentView(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }
    // The document's new state; `pending` says it comes from this instance's own
    // write, not yet committed.
    void apply(std::optional<QVariantMap> data, bool pending);
    // The snapshot to deliver, when this is the first or the data changed since the
    // last one delivered.
    std::optional<DocumentSnapshot> takeSnapshot();

private:
    QString path_;
    std::optional<QVariantMap> data_;
    bool pending_ = false;
    bool dirty_ = true;
    bool deliveredOnce_ = false;
    std::optional<QVariantMap> delivered_;
};

// What one query listener shows: every matching document of its collection in the
// query's order (the limit is applied when a snapshot is taken, so that a document
// leaving the window lets the next one in), kept up to date document by document.
class QueryView {
public:
    explicit QueryView(const Query& query) : matcher_(query) {}

    const Query& query() const { return matcher_.query(); }
    const QueryMatcher& matcher() const { return matcher_; }
    // Replaces the whole result with a fresh read: every match, in order.
    void reset(const std::vector<StoredDocument>& matches);
    // The new state of one document of the collection.
    void apply(const StoredDocument& document, bool pending);
    // The snapshot to deliver, when this is the first or the data changed since the
    // last one delivered; its changes are counted against that one.
    std::optional<QuerySnapshot> takeSnapshot();

private:
    struct Entry {
        QString id;
        QString path;
        QVariantMap data;
        bool pending = false;
    };
    using EntryPtr = std::shared_ptr<const Entry>;

    bool before(const EntryPtr& a, const EntryPtr& b) const;
    std::vector<EntryPtr>::iterator positionOf(std::vector<EntryPtr>& entries, const EntryPtr& entry) const;
    void insert(EntryPtr entry);
    void erase(const QString& id);
    std::vector<EntryPtr> window() const;

    QueryMatcher matcher_;
    std::vector<EntryPtr> sorted_;
    QHash<QString, EntryPtr> byId_;
    QSet<QString> dirty_;
    bool pendingCause_ = false;
    bool deliveredOnce_ = false;
    std::vector<EntryPtr> delivered_;
    QHash<QString, EntryPtr> deliveredById_;
};

} // namespace ravelin::platform
