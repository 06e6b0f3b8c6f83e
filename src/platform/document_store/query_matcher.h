#pragma once

#include "platform/document_store/query.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace ravelin::platform {

// Evaluates a checked query on documents in process, as the cloud database does:
// - a filter matches only a field that exists; a comparison (==, <, <=, >, >=) only a
//   value of the filter value's kind, by value (5 == 5.0); != any other value except
//   null; "in" any listed value; array-contains a list holding the value;
// - the order is the query's orderings, then any inequality field not among them
//   (by field path), then the document id, the last two in the direction of the last
//   ordering; a document lacking an ordered field is left out.
class QueryMatcher {
public:
    explicit QueryMatcher(const Query& query);
    // Whether every document `query` matches is also one `wider` matches, as far as
    // their filters show it: the same collection, each field `wider` orders by also
    // ordered or filtered on by `query`, and each filter of `wider` found in `query` as
    // it is, or as a lower bound on the same field that is as high or higher.
    static bool within(const Query& query, const Query& wider);

    const Query& query() const { return query_; }
    bool matches(const QString& id, const QVariantMap& data) const;
    // Negative, zero or positive as document a comes before, with or after b.
    int compare(const QString& idA, const QVariantMap& a, const QString& idB, const QVariantMap& b) const;
    // The values a document is ordered by, one per ordering (null for the document id
    // and for a field it lacks): taken out once, they compare without walking it again.
    QVariantList orderKeys(const QVariantMap& data) const;
    // compare() on the documents' order keys.
    int compareKeys(const QString& idA, const QVariantList& a, const QString& idB, const QVariantList& b) const;
    // The same on keys kept elsewhere, orderCount() of them from each pointer.
    int compareKeys(const QString& idA, const QVariant* a, const QString& idB, const QVariant* b) const;
    // How many order keys a document has.
    qsizetype orderCount() const { return orders_.size(); }
    // The ids the query is limited to by an equality or "in" filter on the document
    // id, so that a store can read just those.
    std::optional<QStringList> onlyIds() const;
    // The top-level fields whose values matches() looks at; a document's other fields
    // cannot change whether it matches.
    QStringList fieldsMatched() const;

private:
    struct Filter {
        QStringList path; // empty for the document id
        Query::Op op;
        QVariant value;
    };
    struct Order {
        QStringList path; // empty for the document id
        bool descending;
    };

    // Compares by each ordering in turn, `keyA(i)` and `keyB(i)` giving the documents'
    // values for ordering i.
    template <typename KeyA, typename KeyB>
    int compareBy(const QString& idA, KeyA keyA, const QString& idB, KeyB keyB) const;

    Query query_;
    QList<Filter> filters_;
    QList<Order> orders_;
};

} // namespace ravelin::platform
