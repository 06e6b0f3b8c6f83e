/*
 * Suggests which variants to reorder: one pass over the catalogue gives a variant a reason or
 * passes it over, then the results are sorted. Sales come in by SKU and by variant id; the level
 * that stock is compared with comes from the thresholds, the product or the fill level. The
 * reason, through reasonRank, and then bottlesNeeded are the first two sort keys.
 */
#include "utils/stock/supplier_restock_suggestions.h"

#include "utils/stock/caseless_key.h"
#include "utils/stock/reorder_qty.h"

#include <QSet>

#include <algorithm>
#include <numeric>
#include <vector>

namespace ravelin {

// A level of 12 with 5 in stock needs 7, and negative stock adds to the need: 6 with -3 gives 9.
// Stock above the level gives 0.
qint64 RestockSuggestion::bottlesNeeded() const { return std::clamp<qint64>(threshold - stock, 0, 999999); }

int reasonRank(RestockReason reason)
{
    switch (reason) {
    case RestockReason::soldOut:
        return 0;
    case RestockReason::soldRecently:
        return 1;
    case RestockReason::belowMinStock:
        return 2;
    case RestockReason::picking:
        return 3;
    case RestockReason::manual:
        return 4;
    }
    return 4;
}

QList<RestockSuggestion> buildRestockSuggestions(bool christmas, const Catalogue& products,
    const QHash<QString, qint64>& bySku, const QHash<QString, qint64>& byVariantId,
    const QHash<QString, qint64>& thresholds)
{
    QList<RestockSuggestion> suggestions;
    QSet<QString> seen;
    for (const ProductRecord& product : products) {
        for (const ProductVariant& variant : product->variants) {
            // The two counts are alternatives, not added: 3 by SKU and 2 by id give 3. The id is
            // looked up only when the SKU is missing or gives nothing.
            qint64 sold = variant.sku && !variant.sku->isEmpty() ? bySku.value(*variant.sku, 0) : 0;
            if (sold <= 0)
                sold = byVariantId.value(variant.id, 0);
            const auto explicitLevel = thresholds.constFind(variant.id);
            const bool hasExplicit = explicitLevel != thresholds.cend() || product->minStock.has_value();
            // The fill level alone suggests only what sold, so an unsold variant without a
            // level of its own is passed over before the level is worked out.
            if (sold < 1 && !hasExplicit)
                continue;
            const qint64 stock = totalStockOf(variant);
            const qint64 level = explicitLevel != thresholds.cend() ? *explicitLevel
                : product->minStock                                 ? *product->minStock
                                                                    : effectiveMaxFor(*product, variant, christmas);
            // With sales and a level of 6, stock 0 is soldOut and 4 is soldRecently; 6 is
            // belowMinStock, and only if the level is explicit. An unsold variant can get only
            // belowMinStock.
            std::optional<RestockReason> reason;
            if (sold >= 1 && stock <= 0)
                reason = RestockReason::soldOut;
            else if (sold >= 1 && stock < level)
                reason = RestockReason::soldRecently;
            else if (stock <= level && hasExplicit)
                reason = RestockReason::belowMinStock;
            if (!reason)
                continue;
            // The first listing of a variant that is suggested wins.
            const qsizetype before = seen.size();
            // Comes after the reason test, so a listing without a reason does not block a later
            // one. The set grows only for a new id.
            seen.insert(variant.id);
            if (seen.size() == before)
                continue;
            suggestions.append(RestockSuggestion{product, &variant, *reason, sold, stock, level});
        }
    }
    // Sorted through keys made once: the reason's rank, the need and the caseless title.
    struct Key {
        int rank;
        qint64 need;
        CaselessKey title;
    };
    std::vector<Key> keys;
    keys.reserve(std::size_t(suggestions.size()));
    for (const RestockSuggestion& suggestion : suggestions)
        keys.push_back({reasonRank(suggestion.reason), suggestion.bottlesNeeded(), CaselessKey(suggestion.product->title)});
    // Positions are sorted instead of the suggestions, so each key still matches its suggestion by
    // index.
    std::vector<qsizetype> order(std::size_t(suggestions.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const Key& ka = keys[std::size_t(a)];
        const Key& kb = keys[std::size_t(b)];
        if (ka.rank != kb.rank)
            return ka.rank < kb.rank;
        if (ka.need != kb.need)
            return ka.need > kb.need;
        if (const int byTitle = ka.title.compare(kb.title))
            return byTitle < 0;
        // Ids are unique after the check above, so this settles any tie that is left.
        return suggestions.at(a).variant->id < suggestions.at(b).variant->id;
    });
    QList<RestockSuggestion> sorted;
    sorted.reserve(suggestions.size());
    // Moved out only now, because the comparison above still reads the suggestions' variants.
    for (const qsizetype at : order)
        sorted.append(std::move(suggestions[at]));
    return sorted;
}

} // namespace ravelin
