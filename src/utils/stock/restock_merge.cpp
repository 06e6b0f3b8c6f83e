#include "utils/stock/restock_merge.h"

#include "utils/stock/caseless_key.h"

#include <QHash>

#include <algorithm>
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

// The given lines' positions put in the list's order, as restockLineBefore orders
// them, through keys made once for each line: the few suppliers' names are ranked once
// for all their lines, titles lowered once.
std::vector<qsizetype> inListOrder(const QList<RestockItem>& lines, std::vector<qsizetype> at)
{
    QHash<QString, int> rankOf;
    for (const qsizetype i : at)
        rankOf.insert(supplierNameOf(lines.at(i)), 0);
    std::vector<std::pair<CaselessKey, const QString*>> names;
    names.reserve(std::size_t(rankOf.size()));
    for (auto name = rankOf.cbegin(); name != rankOf.cend(); ++name)
        names.emplace_back(CaselessKey(name.key()), &name.key());
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    // Names equal but for case share a rank.
    int rank = 0;
    for (std::size_t n = 0; n < names.size(); ++n) {
        if (n > 0 && names[n - 1].first.compare(names[n].first) != 0)
            ++rank;
        rankOf[*names[n].second] = rank;
    }
    struct Key {
        bool hasSupplier;
        int supplier;
        CaselessKey title;
    };
    std::vector<Key> keys;
    keys.reserve(at.size());
    for (const qsizetype i : at) {
        const RestockItem& line = lines.at(i);
        keys.push_back({line.supplierId.has_value(), rankOf.value(supplierNameOf(line)), CaselessKey(line.productTitle)});
    }
    std::vector<std::size_t> order(at.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Key& ka = keys[a];
        const Key& kb = keys[b];
        if (ka.hasSupplier != kb.hasSupplier)
            return !ka.hasSupplier;
        if (ka.supplier != kb.supplier)
            return ka.supplier < kb.supplier;
        if (const int byTitle = ka.title.compare(kb.title))
            return byTitle < 0;
        return lines.at(at[a]).id < lines.at(at[b]).id;
    });
    std::vector<qsizetype> sorted;
    sorted.reserve(at.size());
    for (const std::size_t n : order)
        sorted.push_back(at[n]);
    return sorted;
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
    // Ids looked at where the lines hold them, sparing a count of references to each.
    QHash<QStringView, qsizetype> byId;
    byId.reserve(existing.size());
    for (qsizetype i = 0; i < existing.size(); ++i)
        byId.insert(existing[i].id, i);

    RestockMergeResult result;
    result.upserts.reserve(generated.size());
    result.refreshed.reserve(std::min(generated.size(), existing.size()));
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
        if (differs(merged, held)) {
            result.refreshed.insert(held.id);
            result.upserts.append(std::move(merged));
        }
    }
    const auto isStale = [&](qsizetype i) { return !suggested[std::size_t(i)] && !isPlacedByHand(existing[i].reason); };
    qsizetype staleCount = 0;
    for (qsizetype i = 0; i < existing.size(); ++i)
        staleCount += isStale(i) ? 1 : 0;
    result.stale.reserve(staleCount);
    for (qsizetype i = 0; i < existing.size(); ++i) {
        if (isStale(i))
            result.stale.append(existing[i]);
    }
    return result;
}

bool restockLineBefore(const RestockItem& a, const RestockItem& b)
{
    if (a.supplierId.has_value() != b.supplierId.has_value())
        return !a.supplierId;
    if (const int bySupplier = caselessCompare(supplierNameOf(a), supplierNameOf(b)))
        return bySupplier < 0;
    if (const int byTitle = caselessCompare(a.productTitle, b.productTitle))
        return byTitle < 0;
    return a.id < b.id;
}

QList<RestockItem> sortedRestockList(QList<RestockItem> lines)
{
    std::vector<qsizetype> all(std::size_t(lines.size()));
    std::iota(all.begin(), all.end(), qsizetype(0));
    QList<RestockItem> sorted;
    sorted.reserve(lines.size());
    for (const qsizetype at : inListOrder(lines, std::move(all)))
        sorted.append(std::move(lines[at]));
    return sorted;
}

QList<RestockItem> withMergedLines(QList<RestockItem> sorted, const QList<RestockItem>& upserts)
{
    QHash<QStringView, qsizetype> at;
    at.reserve(sorted.size());
    for (qsizetype i = 0; i < sorted.size(); ++i)
        at.insert(std::as_const(sorted).at(i).id, i);
    // Each held line's replacement among the upserts, if any; the others are added.
    std::vector<qsizetype> replacement(std::size_t(sorted.size()), -1);
    std::vector<qsizetype> added;
    for (qsizetype i = 0; i < upserts.size(); ++i) {
        const auto found = at.constFind(upserts.at(i).id);
        if (found == at.cend())
            added.push_back(i);
        else
            replacement[std::size_t(*found)] = i;
    }
    added = inListOrder(upserts, std::move(added));
    // One pass over both, each line copied once into its place; a held line goes before
    // an added one it ties with. Held lines are moved when this list is their only
    // holder, else copied once (moving would copy the whole list first).
    const bool own = sorted.isDetached();
    QList<RestockItem> merged;
    merged.reserve(sorted.size() + qsizetype(added.size()));
    auto next = added.cbegin();
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        const qsizetype replaced = replacement[std::size_t(i)];
        const RestockItem& line = replaced >= 0 ? upserts.at(replaced) : std::as_const(sorted).at(i);
        for (; next != added.cend() && restockLineBefore(upserts.at(*next), line); ++next)
            merged.append(upserts.at(*next));
        if (replaced < 0 && own)
            merged.append(std::move(sorted[i]));
        else
            merged.append(line);
    }
    for (; next != added.cend(); ++next)
        merged.append(upserts.at(*next));
    return merged;
}

} // namespace ravelin
