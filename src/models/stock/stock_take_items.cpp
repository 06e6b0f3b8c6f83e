/*
 * Keeps a session's items as an ordered list edited by copy: a change returns a new list and
 * leaves the old one as it was. Records sit in chunks behind shared pointers, so an edit clones
 * just the chunks it touches. The constructors go through setRecords, which cuts the chunks, sums
 * the counters and builds the index; later edits keep these in step. Comparisons go by pointer and
 * skip shared chunks.
 */
#include "models/stock/stock_take_items.h"

#include <algorithm>

namespace ravelin {

namespace {

// Appended items are indexed apart until there are this many, then with the rest.
constexpr qsizetype kAppendedIndexed = 1024;

} // namespace

QList<StockTakeItemRecord> StockTakeItems::Records::toList() const
{
    QList<StockTakeItemRecord> out;
    out.reserve(size());
    for (const ChunkRef& chunk : items_->chunks_)
        out.append(*chunk);
    return out;
}

StockTakeItems::StockTakeItems(const QList<StockTakeItem>& items)
{
    QList<StockTakeItemRecord> records;
    records.reserve(items.size());
    for (const StockTakeItem& item : items)
        records.append(std::make_shared<const StockTakeItem>(item));
    setRecords(records);
}

StockTakeItems::StockTakeItems(const QList<StockTakeItemRecord>& records) { setRecords(records); }

// Every chunk but the last must be full, because recordAt finds a record by dividing its position
// by kChunk. The reserve rounds up: 600 records give (600 + 255) / 256 = 3 chunks, of 256, 256 and
// 88.
void StockTakeItems::setRecords(const QList<StockTakeItemRecord>& records)
{
    chunks_.clear();
    chunks_.reserve((records.size() + kChunk - 1) / kChunk);
    for (qsizetype from = 0; from < records.size(); from += kChunk)
        chunks_.append(std::make_shared<const Chunk>(records.mid(from, kChunk)));
    size_ = records.size();
    counted_ = skipped_ = applied_ = 0;
    auto index = std::make_shared<Index>();
    index->reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        count(*records[i], 1);
        if (!index->contains(records[i]->variantId)) // the first of a variant stays
            index->insert(records[i]->variantId, i);
    }
    index_ = std::move(index);
    appendedIndex_.reset();
}

// A skipped item adds to both counted_ and skipped_. Edits pass -1 for the record going out and 1
// for the one coming in, so the totals follow without a walk over the list.
void StockTakeItems::count(const StockTakeItem& item, int sign)
{
    if (item.status != StockTakeItemStatus::pending)
        counted_ += sign;
    if (item.status == StockTakeItemStatus::skipped)
        skipped_ += sign;
    if (item.correctionApplied)
        applied_ += sign;
}

QList<StockTakeItem> StockTakeItems::values() const
{
    QList<StockTakeItem> out;
    out.reserve(size_);
    for (const StockTakeItemRecord& record : records())
        out.append(*record);
    return out;
}

std::optional<qsizetype> StockTakeItems::indexOf(const QString& variantId) const
{
    // A variant is in at most one of the two indexes, since appended adds it only when neither has
    // it, so the order of lookup does not matter.
    if (const auto it = index_->constFind(variantId); it != index_->constEnd())
        return *it;
    if (appendedIndex_) {
        if (const auto it = appendedIndex_->constFind(variantId); it != appendedIndex_->constEnd())
            return *it;
    }
    return std::nullopt;
}

const StockTakeItem* StockTakeItems::find(const QString& variantId) const
{
    const std::optional<qsizetype> at = indexOf(variantId);
    return at ? recordAt(*at).get() : nullptr;
}

// The positions must exist in the list. Ascending order keeps the changes to one chunk together,
// so it is cloned once: 10, 20 and 600 clone chunks 0 and 2, with 600 landing in slot 88.
StockTakeItems StockTakeItems::withRecords(const QList<std::pair<qsizetype, StockTakeItemRecord>>& changes) const
{
    StockTakeItems next = *this;
    qsizetype copiedChunk = -1;
    std::shared_ptr<Chunk> chunk;
    const auto flush = [&] {
        if (chunk)
            next.chunks_[copiedChunk] = std::move(chunk);
    };
    for (const auto& [at, record] : changes) {
        const qsizetype c = at / kChunk;
        if (c != copiedChunk) {
            flush();
            copiedChunk = c;
            chunk = std::make_shared<Chunk>(*next.chunks_[c]);
        }
        StockTakeItemRecord& slot = (*chunk)[at % kChunk];
        // The slot is read from the clone, so when a position comes twice the second change takes
        // out the first one's counts and wins.
        next.count(*slot, -1);
        next.count(*record, 1);
        slot = record;
    }
    flush();
    return next;
}

StockTakeItems StockTakeItems::replaced(qsizetype at, StockTakeItem item) const
{
    return withRecords({{at, std::make_shared<const StockTakeItem>(std::move(item))}});
}

StockTakeItems StockTakeItems::replaced(const QList<std::pair<qsizetype, StockTakeItem>>& changes) const
{
    QList<std::pair<qsizetype, StockTakeItemRecord>> records;
    records.reserve(changes.size());
    for (const auto& [at, item] : changes)
        records.append({at, std::make_shared<const StockTakeItem>(item)});
    return replaced(records);
}

StockTakeItems StockTakeItems::replaced(const QList<std::pair<qsizetype, StockTakeItemRecord>>& changes) const
{
    if (std::is_sorted(changes.begin(), changes.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
        return withRecords(changes);
    QList<std::pair<qsizetype, StockTakeItemRecord>> sorted = changes;
    // Stable, so that two changes to one position keep their given order and the later one wins.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return withRecords(sorted);
}

StockTakeItems StockTakeItems::appended(StockTakeItem item) const
{
    StockTakeItems next = *this;
    auto record = std::make_shared<const StockTakeItem>(std::move(item));
    if (next.chunks_.isEmpty() || next.chunks_.last()->size() == kChunk) {
        next.chunks_.append(std::make_shared<const Chunk>(Chunk{record}));
    } else {
        auto last = std::make_shared<Chunk>(*next.chunks_.last());
        last->append(record);
        next.chunks_.last() = std::move(last);
    }
    const qsizetype at = next.size_++;
    next.count(*record, 1);
    // A variant already known leaves both indexes alone, so lookup keeps giving its first
    // position.
    if (!next.indexOf(record->variantId)) {
        // Each new variant clones the small index, at most 1024 entries. Once that is full, the
        // next new variant clones the large index instead, merges the small one into it and starts
        // afresh.
        if (appendedIndex_ && appendedIndex_->size() >= kAppendedIndexed) {
            auto index = std::make_shared<Index>(*index_);
            for (auto it = appendedIndex_->constBegin(); it != appendedIndex_->constEnd(); ++it)
                index->insert(it.key(), it.value());
            index->insert(record->variantId, at);
            next.index_ = std::move(index);
            next.appendedIndex_.reset();
        } else {
            auto appendedIndex = appendedIndex_ ? std::make_shared<Index>(*appendedIndex_) : std::make_shared<Index>();
            appendedIndex->insert(record->variantId, at);
            next.appendedIndex_ = std::move(appendedIndex);
        }
    }
    return next;
}

std::optional<QList<qsizetype>> StockTakeItems::changedSince(const StockTakeItems& before) const
{
    if (size_ != before.size_)
        return std::nullopt;
    QList<qsizetype> changed;
    for (qsizetype c = 0; c < chunks_.size(); ++c) {
        if (chunks_[c] == before.chunks_[c])
            continue;
        const Chunk& now = *chunks_[c];
        const Chunk& was = *before.chunks_[c];
        for (qsizetype i = 0; i < now.size(); ++i) {
            // Pointers are compared, so a new record with the same contents still counts as a
            // change. Slot 88 of chunk 2 is reported as 2 * 256 + 88 = 600.
            if (now[i] != was[i])
                changed.append(c * kChunk + i);
        }
    }
    return changed;
}

bool StockTakeItems::operator==(const StockTakeItems& other) const
{
    if (size_ != other.size_)
        return false;
    for (qsizetype c = 0; c < chunks_.size(); ++c) {
        // Equal sizes mean equal chunk layouts, so the chunks can be compared pair by pair.
        if (chunks_[c] != other.chunks_[c] && *chunks_[c] != *other.chunks_[c])
            return false;
    }
    return true;
}

} // namespace ravelin
