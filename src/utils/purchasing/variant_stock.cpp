#include "utils/purchasing/variant_stock.h"

namespace ravelin {

namespace {

qint64 stockOverLocations(const ProductVariant& variant)
{
    qint64 stock = 0;
    for (const InventoryLevel& level : variant.inventoryLevels)
        stock += level.available;
    return stock;
}

} // namespace

VariantStockIndex variantStockIndex(const Catalogue& shop)
{
    VariantStockIndex index;
    for (const ProductRecord& product : shop) {
        for (const ProductVariant& variant : product->variants) {
            if (!index.contains(variant.id))
                index.insert(variant.id, ShopVariantStock{product, &variant, stockOverLocations(variant)});
        }
    }
    return index;
}

VariantStockIndex variantStockIndex(const Catalogue& shop, const QSet<QString>& only)
{
    VariantStockIndex index;
    index.reserve(only.size());
    if (only.isEmpty())
        return index;
    for (const ProductRecord& product : shop) {
        for (const ProductVariant& variant : product->variants) {
            if (only.contains(variant.id) && !index.contains(variant.id))
                index.insert(variant.id, ShopVariantStock{product, &variant, stockOverLocations(variant)});
        }
    }
    return index;
}

} // namespace ravelin
