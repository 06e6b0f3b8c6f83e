#pragma once

#include "models/online_store/catalogue.h"
#include "services/pos/till_search_index.h"

#include <vector>

namespace ravelin::test {

// The till's product filter as a walk over the whole list: the rows whose title in
// lower case contains the text in lower case, and for in-stock only whose stock count
// is unknown or at least 1. What the search index must give.
inline std::vector<int> linearTillSearch(const Catalogue& products, const QString& text, bool inStockOnly,
    const std::optional<QString>& shopLocationId, const std::optional<QString>& barLocationId)
{
    const QString needle = text.toLower();
    std::vector<int> rows;
    for (int row = 0; row < int(products.size()); ++row) {
        const ShopifyProduct& product = *products[row];
        if (!product.title.toLower().contains(needle))
            continue;
        if (inStockOnly) {
            const std::optional<qint64> count = tillStockCount(product, shopLocationId, barLocationId);
            if (count && *count < 1)
                continue;
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace ravelin::test
