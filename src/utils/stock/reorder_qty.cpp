#include "utils/stock/reorder_qty.h"

#include "utils/online_store/max_stock_defaults.h"

namespace ravelin {

bool isChristmasSeason(const QDate& today) { return today.month() > 10; }

qint64 effectiveMaxFor(const ShopifyProduct& product, const ProductVariant& variant, bool christmas)
{
    return effectiveMaxStock(product, variant, christmas ? 12 : 1);
}

qint64 reorderThresholdFor(
    const ShopifyProduct& product, const ProductVariant& variant, const ReorderThreshold* threshold, bool christmas)
{
    if (threshold)
        return threshold->threshold;
    if (product.minStock)
        return *product.minStock;
    return effectiveMaxFor(product, variant, christmas);
}

bool ordersByBottle(const Supplier* supplier)
{
    return supplier && supplier->orderByBottle();
}

int quantityPackSize(const std::optional<SupplierOffer>& offer)
{
    return offer && offer->packSize && *offer->packSize >= 1 ? *offer->packSize : 1;
}

RestockMoveTarget pricedFrom(const std::optional<SupplierOffer>& offer, const std::optional<QString>& supplierId,
    bool byBottle, bool chosenIsCheapest)
{
    RestockMoveTarget target;
    target.supplierId = supplierId;
    target.orderByBottle = byBottle;
    target.chosenIsCheapest = chosenIsCheapest;
    if (offer) {
        target.supplierName = offer->supplierName;
        target.supplierCode = offer->supplierCode;
        target.unitPrice = byBottle ? offer->bottleCost : offer->casePrice;
        target.packSize = offer->packSize;
    }
    return target;
}

} // namespace ravelin
