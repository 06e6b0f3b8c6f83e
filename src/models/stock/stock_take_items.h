#pragma once

#include "models/stock/stock_take_item.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>
#include <utility>

namespace ravelin {

// One item, never changed once made: a change makes a new record.
using StockTakeItemRecord = std::shared_ptr<const StockTakeItem>;

// The items of a session in order, found by variant id. Copies share every record and
// the index, so a list with one item replaced costs one item and a list of pointers.
class StockTakeItems {
public:
    StockTakeItems() = default;
    explicit StockTakeItems(const QList<StockTakeItem>& items);
    explicit StockTakeItems(QList<StockTakeItemRecord> records);

    qsizetype size() const { return records_.size(); }
    bool isEmpty() const { return records_.isEmpty(); }
    const StockTakeItem& at(qsizetype i) const { return *records_[i]; }
    const QList<StockTakeItemRecord>& records() const { return records_; }
    QList<StockTakeItem> values() const;

    // The position of the first item of the variant; none when the list has none.
    std::optional<qsizetype> indexOf(const QString& variantId) const;
    const StockTakeItem* find(const QString& variantId) const;

    // The list with the item at the position replaced; it keeps its variant, so the
    // index is shared.
    StockTakeItems replaced(qsizetype at, StockTakeItem item) const;
    // The same for many items at once, with one copy of the list.
    StockTakeItems replaced(const QList<std::pair<qsizetype, StockTakeItem>>& changes) const;
    // The list with the item added at the end.
    StockTakeItems appended(StockTakeItem item) const;

    // Items that are not pending (counted or skipped).
    qsizetype countedCount() const;
    qsizetype appliedCount() const;

    // Two lists are equal when they hold the same records in the same order.
    bool operator==(const StockTakeItems& other) const { return records_ == other.records_; }

private:
    using Index = QHash<QString, qsizetype>;
    static std::shared_ptr<const Index> indexFor(const QList<StockTakeItemRecord>& records);

    QList<StockTakeItemRecord> records_;
    std::shared_ptr<const Index> index_ = std::make_shared<const Index>();
};

} // namespace ravelin
