/*
 * Walks the catalogue once, product by product and variant by variant, and collects the positions
 * of the variants that pass the storage and text tests; the positions hold only for the catalogue
 * passed in.
 */
#include "utils/stock/manual_add_matches.h"

namespace ravelin::restock {

QList<CataloguePlace> manualAddMatches(
    const Catalogue& catalogue, const std::optional<QString>& storageId, const QString& search)
{
    const QString needle = search.toLower();
    const auto holds = [&](const QString& text) { return text.toLower().contains(needle); };
    QList<CataloguePlace> places;
    for (qsizetype p = 0; p < catalogue.size(); ++p) {
        const ShopifyProduct& product = *catalogue[p];
        // Tested once per product: a matching title, or an empty search, lets through every
        // variant that passes the storage test.
        const bool titleMatches = needle.isEmpty() || holds(product.title);
        for (qsizetype v = 0; v < product.variants.size(); ++v) {
            const ProductVariant& variant = product.variants[v];
            if (storageId && variant.availableAt(*storageId) < 1)
                continue;
            if (titleMatches || (variant.title != ProductVariant::kDefaultTitle && holds(variant.title))
                || (variant.sku && holds(*variant.sku)))
                places.append({p, v});
        }
    }
    return places;
}

} // namespace ravelin::restock
