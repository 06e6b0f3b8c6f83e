#pragma once

#include "models/stock/stock_take_item.h"

#include <QHash>
#include <QList>

#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace ravelin {

// One item, never changed once made: a change makes a new record.
using StockTakeItemRecord = std::shared_ptr<const StockTakeItem>;

// The items of a session in order, found by variant id, with their counters. The
// records are held in chunks that copies share: a list with one item replaced costs
// that item, its chunk and the list of chunks, never the whole list, and two lists
// made one from the other tell their differences by the chunks they do not share.
class StockTakeItems {
public:
    static constexpr qsizetype kChunk = 256;

private:
    using Chunk = QList<StockTakeItemRecord>;
    using ChunkRef = std::shared_ptr<const Chunk>;

public:
    // The records in order; forward iteration, and the record at a position.
    class Records {
    public:
        class const_iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = StockTakeItemRecord;
            using difference_type = qsizetype;
            using pointer = const StockTakeItemRecord*;
            using reference = const StockTakeItemRecord&;

            const_iterator() = default;
            reference operator*() const { return (**chunk_)[at_]; }
            pointer operator->() const { return &(**chunk_)[at_]; }
            const_iterator& operator++()
            {
                if (++at_ == (*chunk_)->size()) {
                    ++chunk_;
                    at_ = 0;
                }
                return *this;
            }
            const_iterator operator++(int)
            {
                const_iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const const_iterator& other) const { return chunk_ == other.chunk_ && at_ == other.at_; }

        private:
            friend class Records;
            const_iterator(const ChunkRef* chunk, qsizetype at) : chunk_(chunk), at_(at) {}
            const ChunkRef* chunk_ = nullptr;
            qsizetype at_ = 0;
        };
        using iterator = const_iterator;

        const_iterator begin() const { return {items_->chunks_.constData(), 0}; }
        const_iterator end() const { return {items_->chunks_.constData() + items_->chunks_.size(), 0}; }
        qsizetype size() const { return items_->size_; }
        const StockTakeItemRecord& operator[](qsizetype i) const { return items_->recordAt(i); }
        QList<StockTakeItemRecord> toList() const;

    private:
        friend class StockTakeItems;
        explicit Records(const StockTakeItems* items) : items_(items) {}
        const StockTakeItems* items_;
    };

    StockTakeItems() = default;
    explicit StockTakeItems(const QList<StockTakeItem>& items);
    explicit StockTakeItems(const QList<StockTakeItemRecord>& records);

    qsizetype size() const { return size_; }
    bool isEmpty() const { return size_ == 0; }
    const StockTakeItem& at(qsizetype i) const { return *recordAt(i); }
    Records records() const { return Records(this); }
    QList<StockTakeItem> values() const;

    // The position of the first item of the variant; none when the list has none.
    std::optional<qsizetype> indexOf(const QString& variantId) const;
    const StockTakeItem* find(const QString& variantId) const;

    // The list with the item at the position replaced; it keeps its variant, so the
    // index is shared.
    StockTakeItems replaced(qsizetype at, StockTakeItem item) const;
    // The same for many items at once, each chunk copied once.
    StockTakeItems replaced(const QList<std::pair<qsizetype, StockTakeItem>>& changes) const;
    StockTakeItems replaced(const QList<std::pair<qsizetype, StockTakeItemRecord>>& changes) const;
    // The list with the item added at the end.
    StockTakeItems appended(StockTakeItem item) const;

    // The positions, in order, where this list holds another record than `before`,
    // found by the chunks the two do not share; none when the two are not the same
    // length, so that positions do not line up.
    std::optional<QList<qsizetype>> changedSince(const StockTakeItems& before) const;

    // Items that are not pending (counted or skipped), skipped, and applied.
    qsizetype countedCount() const { return counted_; }
    qsizetype skippedCount() const { return skipped_; }
    qsizetype appliedCount() const { return applied_; }

    // Two lists are equal when they hold the same records in the same order.
    bool operator==(const StockTakeItems& other) const;

private:
    using Index = QHash<QString, qsizetype>;

    const StockTakeItemRecord& recordAt(qsizetype i) const { return (*chunks_[i / kChunk])[i % kChunk]; }
    void count(const StockTakeItem& item, int sign);
    void setRecords(const QList<StockTakeItemRecord>& records);
    // The list with these records put in at their positions, in order of position.
    StockTakeItems withRecords(const QList<std::pair<qsizetype, StockTakeItemRecord>>& changes) const;

    QList<ChunkRef> chunks_;
    qsizetype size_ = 0;
    qsizetype counted_ = 0;
    qsizetype skipped_ = 0;
    qsizetype applied_ = 0;
    // Positions of the first item of each variant: those of the list as made, and of the
    // items appended since, which are merged into the first once there are many.
    std::shared_ptr<const Index> index_ = std::make_shared<const Index>();
    std::shared_ptr<const Index> appendedIndex_;
};

} // namespace ravelin
