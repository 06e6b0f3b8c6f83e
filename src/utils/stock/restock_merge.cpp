#include "utils/stock/restock_merge.h"

#include "utils/stock/caseless_key.h"

#include <QHash>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <utility>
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

// The name a line is ordered by: its supplier's name, else its supplier id, else none.
const QString& supplierNameOf(const RestockItem& line)
{
    static const QString none;
    return line.supplierName ? *line.supplierName : line.supplierId ? *line.supplierId : none;
}

// Puts the lines in the list's order, as restockLineBefore orders them, through keys
// made once for each line.
void sortInListOrder(QList<RestockItem>& lines)
{
    struct Key {
        bool hasSupplier;
        CaselessKey supplier;
        CaselessKey title;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(lines.size()));
    for (const RestockItem& line : std::as_const(lines))
        keys.push_back({line.supplierId.has_value(), CaselessKey(supplierNameOf(line)), CaselessKey(line.productTitle)});
    std::vector<qsizetype> order(std::size_t(lines.size()));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& ka = keys[std::size_t(a)];
        const Key& kb = keys[std::size_t(b)];
        if (ka.hasSupplier != kb.hasSupplier)
            return !ka.hasSupplier;
        if (const int bySupplier = ka.supplier.compare(kb.supplier))
            return bySupplier < 0;
        if (const int byTitle = ka.title.compare(kb.title))
            return byTitle < 0;
        return lines.at(a).id < lines.at(b).id;
    });
    QList<RestockItem> sorted;
    sorted.reserve(lines.size());
    for (const qsizetype at : order)
        sorted.append(std::move(lines[at]));
    lines = std::move(sorted);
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

RestockMergeResult mergeRestockItems(const QList<RestockItem>& existing, QList<RestockItem> generated)
{
    QHash<QString, qsizetype> byId;
    byId.reserve(existing.size());
    for (qsizetype i = 0; i < existing.size(); ++i)
        byId.insert(existing[i].id, i);

    RestockMergeResult result;
    result.upserts.reserve(generated.size());
    std::vector<bool> suggested(existing.size(), false);
    for (RestockItem& line : generated) {
        const auto found = byId.constFind(line.id);
        if (found == byId.cend()) {
            result.upserts.append(std::move(line));
            continue;
        }
        suggested[*found] = true;
        const RestockItem& held = existing[*found];
        if (isPlacedByHand(held.reason))
            continue;
        RestockItem merged = refreshed(held, line);
        if (differs(merged, held))
            result.upserts.append(std::move(merged));
    }
    for (qsizetype i = 0; i < existing.size(); ++i) {
        if (!suggested[i] && !isPlacedByHand(existing[i].reason))
            result.stale.append(existing[i]);
    }
    return result;
}

bool restockLineBefore(const RestockItem& a, const RestockItem& b)
{
    if (a.supplierId.has_value() != b.supplierId.has_value())
        return !a.supplierId;
    if (const int bySupplier = supplierNameOf(a).compare(supplierNameOf(b), Qt::CaseInsensitive))
        return bySupplier < 0;
    if (const int byTitle = a.productTitle.compare(b.productTitle, Qt::CaseInsensitive))
        return byTitle < 0;
    return a.id < b.id;
}

QList<RestockItem> sortedRestockList(QList<RestockItem> lines)
{
    sortInListOrder(lines);
    return lines;
}

QList<RestockItem> withMergedLines(QList<RestockItem> sorted, const QList<RestockItem>& upserts)
{
    QHash<QString, qsizetype> at;
    at.reserve(sorted.size());
    for (qsizetype i = 0; i < sorted.size(); ++i)
        at.insert(sorted.at(i).id, i);
    QList<RestockItem> added;
    added.reserve(upserts.size());
    for (const RestockItem& line : upserts) {
        const auto found = at.constFind(line.id);
        if (found == at.cend())
            added.append(line);
        else
            sorted[*found] = line;
    }
    if (added.isEmpty())
        return sorted;
    sortInListOrder(added);
    QList<RestockItem> merged;
    merged.reserve(sorted.size() + added.size());
    std::merge(std::make_move_iterator(sorted.begin()), std::make_move_iterator(sorted.end()),
        std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()), std::back_inserter(merged),
        restockLineBefore);
    return merged;
}

} // namespace ravelin
