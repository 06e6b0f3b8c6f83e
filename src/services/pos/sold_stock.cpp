/*
 * Lists the stock changes of a paid sale as negative quantities, one entry per counted line, so
 * two lines of the same variant stay two entries.
 */
#include "services/pos/sold_stock.h"

#include "models/pos/pos_cart.h"

namespace ravelin {

QList<VariantStockDelta> soldStock(const PaidSale& sale, const QString& shopLocationId, const QString& barLocationId)
{
    QList<VariantStockDelta> deltas;
    for (const PaidSaleLine& line : sale.lines) {
        // Custom items have no stock in the store to reduce.
        if (line.giftCard || !line.variantId || line.variantId->isEmpty() || line.variantId->startsWith(PosCartItem::kCustomPrefix))
            continue;
        const QString location =
            line.locationId && !line.locationId->isEmpty() ? *line.locationId : sale.barTab ? barLocationId : shopLocationId;
        // Without a location there is nowhere to take the stock from, so the line is skipped.
        if (!location.isEmpty())
            deltas.append({*line.variantId, location, -line.quantity});
    }
    return deltas;
}

} // namespace ravelin
