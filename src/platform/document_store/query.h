#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace ravelin::platform {

// A query over one collection, shaped like the cloud database's: filters joined by
// "and", then ordering, then a limit. A field name may be a dotted path into nested
// maps; kDocumentId filters or orders by the document's id.
class Query {
public:
    static inline const QString kDocumentId = QStringLiteral("__name__");
    static constexpr int kMaxInValues = 30;

    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, In, ArrayContains };
    enum class Direction { Ascending, Descending };

    struct Filter {
        QString field;
        Op op;
        QVariant value; // a QVariantList for In
        bool operator==(const Filter&) const = default;
    };
    struct Order {
        QString field;
        Direction direction;
        bool operator==(const Order&) const = default;
    };

    Query() = default;
    explicit Query(QString collectionPath) : collection_(std::move(collectionPath)) {}

    Query& where(QString field, Op op, QVariant value);
    Query& orderBy(QString field, Direction direction = Direction::Ascending);
    Query& limit(int count);

    const QString& collection() const { return collection_; }
    const QList<Filter>& filters() const { return filters_; }
    const QList<Order>& orders() const { return orders_; }
    std::optional<int> limitCount() const { return limit_; }

    // Throws ravelin::Error when the query cannot run: a bad collection path or field
    // path, "in" without a list or with more than 30 values, a filter value the store
    // cannot hold, a document-id filter on something other than an id, a negative
    // limit.
    void validate() const;

    bool operator==(const Query&) const = default;

private:
    QString collection_;
    QList<Filter> filters_;
    QList<Order> orders_;
    std::optional<int> limit_;
};

} // namespace ravelin::platform
