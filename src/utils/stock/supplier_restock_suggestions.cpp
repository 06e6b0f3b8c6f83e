#include "utils/stock/supplier_restock_suggestions.h"

#include "utils/stock/reorder_qty.h"

#include <QSet>

#include <algorithm>

namespace ravelin {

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
            if (seen.contains(variant.id))
                continue;
            qint64 sold = variant.sku && !variant.sku->isEmpty() ? bySku.value(*variant.sku, 0) : 0;
            if (sold <= 0)
                sold = byVariantId.value(variant.id, 0);
            const qint64 stock = totalStockOf(variant);
            const auto explicitLevel = thresholds.constFind(variant.id);
            const bool hasExplicit = explicitLevel != thresholds.cend() || product->minStock.has_value();
            const qint64 level = explicitLevel != thresholds.cend() ? *explicitLevel
                : product->minStock                                 ? *product->minStock
                                                                    : effectiveMaxFor(*product, variant, christmas);
            std::optional<RestockReason> reason;
            if (sold >= 1 && stock <= 0)
                reason = RestockReason::soldOut;
            else if (sold >= 1 && stock < level)
                reason = RestockReason::soldRecently;
            else if (stock <= level && hasExplicit)
                reason = RestockReason::belowMinStock;
            if (!reason)
                continue;
            seen.insert(variant.id);
            suggestions.append(RestockSuggestion{product, &variant, *reason, sold, stock, level});
        }
    }
    std::stable_sort(suggestions.begin(), suggestions.end(), [](const RestockSuggestion& a, const RestockSuggestion& b) {
        if (reasonRank(a.reason) != reasonRank(b.reason))
            return reasonRank(a.reason) < reasonRank(b.reason);
        if (a.bottlesNeeded() != b.bottlesNeeded())
            return a.bottlesNeeded() > b.bottlesNeeded();
        if (const int byTitle = a.product->title.compare(b.product->title, Qt::CaseInsensitive))
            return byTitle < 0;
        return a.variant->id < b.variant->id;
    });
    return suggestions;
}

} // namespace ravelin
