#include "models/stock/stock_take_items.h"

#include <algorithm>

namespace ravelin {

StockTakeItems::StockTakeItems(const QList<StockTakeItem>& items)
{
    records_.reserve(items.size());
    for (const StockTakeItem& item : items)
        records_.append(std::make_shared<const StockTakeItem>(item));
    index_ = indexFor(records_);
}

StockTakeItems::StockTakeItems(QList<StockTakeItemRecord> records)
    : records_(std::move(records)), index_(indexFor(records_))
{
}

std::shared_ptr<const StockTakeItems::Index> StockTakeItems::indexFor(const QList<StockTakeItemRecord>& records)
{
    auto index = std::make_shared<Index>();
    index->reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (!index->contains(records[i]->variantId)) // the first of a variant stays
            index->insert(records[i]->variantId, i);
    }
    return index;
}

QList<StockTakeItem> StockTakeItems::values() const
{
    QList<StockTakeItem> out;
    out.reserve(records_.size());
    for (const StockTakeItemRecord& record : records_)
        out.append(*record);
    return out;
}

std::optional<qsizetype> StockTakeItems::indexOf(const QString& variantId) const
{
    const auto it = index_->constFind(variantId);
    if (it == index_->constEnd())
        return std::nullopt;
    return *it;
}

const StockTakeItem* StockTakeItems::find(const QString& variantId) const
{
    const std::optional<qsizetype> at = indexOf(variantId);
    return at ? records_[*at].get() : nullptr;
}

StockTakeItems StockTakeItems::replaced(qsizetype at, StockTakeItem item) const
{
    StockTakeItems next = *this;
    next.records_[at] = std::make_shared<const StockTakeItem>(std::move(item));
    return next;
}

StockTakeItems StockTakeItems::replaced(const QList<std::pair<qsizetype, StockTakeItem>>& changes) const
{
    StockTakeItems next = *this;
    for (const auto& [at, item] : changes)
        next.records_[at] = std::make_shared<const StockTakeItem>(item);
    return next;
}

StockTakeItems StockTakeItems::appended(StockTakeItem item) const
{
    QList<StockTakeItemRecord> records = records_;
    records.append(std::make_shared<const StockTakeItem>(std::move(item)));
    auto index = std::make_shared<Index>(*index_);
    if (!index->contains(records.last()->variantId))
        index->insert(records.last()->variantId, records.size() - 1);
    StockTakeItems next;
    next.records_ = std::move(records);
    next.index_ = std::move(index);
    return next;
}

qsizetype StockTakeItems::countedCount() const
{
    return std::count_if(records_.begin(), records_.end(),
        [](const StockTakeItemRecord& r) { return r->status != StockTakeItemStatus::pending; });
}

qsizetype StockTakeItems::appliedCount() const
{
    return std::count_if(
        records_.begin(), records_.end(), [](const StockTakeItemRecord& r) { return r->correctionApplied; });
}

} // namespace ravelin
