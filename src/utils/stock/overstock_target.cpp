#include "utils/stock/overstock_target.h"

#include "utils/online_store/max_stock_defaults.h"

namespace ravelin {

qint64 overstockTarget(const ShopifyProduct& product, const ProductVariant& variant, int month)
{
    const qint64 target = effectiveMaxStock(product, variant, month);
    return product.minStock && target < *product.minStock ? *product.minStock : target;
}

} // namespace ravelin
