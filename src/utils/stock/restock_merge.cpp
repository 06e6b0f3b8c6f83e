#include "utils/stock/restock_merge.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace ravelin {

namespace {

RestockItem refreshed(const RestockItem& line, const RestockItem& generated)
{
    RestockItem out = line;
    out.reason = generated.reason;
    out.suggestedQty = generated.suggestedQty;
    out.soldQty = generated.soldQty;
    out.stockAtAdd = generated.stockAtAdd;
    out.thresholdAtAdd = generated.thresholdAtAdd;
    if (!line.qtyEdited)
        out.qty = generated.suggestedQty;
    if (generated.unitPrice)
        out.unitPrice = generated.unitPrice;
    if (generated.packSize)
        out.packSize = generated.packSize;
    if (generated.cheapestBottleCost)
        out.cheapestBottleCost = generated.cheapestBottleCost;
    if (!line.supplierChosen)
        out.chosenIsCheapest = generated.chosenIsCheapest;
    return out;
}

} // namespace

bool differs(const RestockItem& a, const RestockItem& b)
{
    return a.qty != b.qty || a.suggestedQty != b.suggestedQty || a.reason != b.reason || a.soldQty != b.soldQty
        || a.stockAtAdd != b.stockAtAdd || a.thresholdAtAdd != b.thresholdAtAdd || a.unitPrice != b.unitPrice
        || a.packSize != b.packSize || a.cheapestBottleCost != b.cheapestBottleCost
        || a.chosenIsCheapest != b.chosenIsCheapest;
}

QStringList mergeRefreshedFields()
{
    return {RestockItem::kReason, RestockItem::kSuggestedQty, RestockItem::kSoldQty, RestockItem::kStockAtAdd,
        RestockItem::kThresholdAtAdd, RestockItem::kUnitPrice, RestockItem::kPackSize, RestockItem::kCheapestBottleCost,
        RestockItem::kChosenIsCheapest};
}

RestockMergeResult mergeRestockItems(const QList<RestockItem>& existing, const QList<RestockItem>& generated)
{
    QHash<QString, const RestockItem*> byId;
    byId.reserve(existing.size());
    for (const RestockItem& line : existing)
        byId.insert(line.id, &line);

    RestockMergeResult result;
    QSet<QString> generatedIds;
    generatedIds.reserve(generated.size());
    for (const RestockItem& line : generated) {
        generatedIds.insert(line.id);
        const RestockItem* held = byId.value(line.id);
        if (!held) {
            result.upserts.append(line);
            continue;
        }
        if (isPlacedByHand(held->reason))
            continue;
        RestockItem merged = refreshed(*held, line);
        if (differs(merged, *held))
            result.upserts.append(std::move(merged));
    }
    for (const RestockItem& line : existing) {
        if (!generatedIds.contains(line.id) && !isPlacedByHand(line.reason))
            result.stale.append(line);
    }
    return result;
}

QList<RestockItem> sortedRestockList(QList<RestockItem> lines)
{
    struct Key {
        bool hasSupplier;
        QString supplier;
        QString title;
    };
    std::vector<Key> keys;
    keys.reserve(lines.size());
    for (const RestockItem& line : lines) {
        keys.push_back({line.supplierId.has_value(),
            line.supplierName ? *line.supplierName : line.supplierId.value_or(QString()), line.productTitle});
    }
    std::vector<qsizetype> order(lines.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& ka = keys[a];
        const Key& kb = keys[b];
        if (ka.hasSupplier != kb.hasSupplier)
            return !ka.hasSupplier;
        if (const int bySupplier = ka.supplier.compare(kb.supplier, Qt::CaseInsensitive))
            return bySupplier < 0;
        if (const int byTitle = ka.title.compare(kb.title, Qt::CaseInsensitive))
            return byTitle < 0;
        return lines[a].id < lines[b].id;
    });
    QList<RestockItem> sorted;
    sorted.reserve(lines.size());
    for (const qsizetype i : order)
        sorted.append(std::move(lines[i]));
    return sorted;
}

} // namespace ravelin
