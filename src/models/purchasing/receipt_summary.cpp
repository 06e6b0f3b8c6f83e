/*
 * Folds every positive allocation of a receipt into totals by location, by product and overall in
 * one pass. The groups fill in a hash, because the order of the locations is not settled until the
 * pass is over. The sorted location list then drives the copying out, so that groups and locations
 * match index by index.
 */
#include "models/purchasing/receipt_summary.h"

#include <QHash>

#include <algorithm>

namespace ravelin {

ReceiptSummary summariseReceipt(const QList<ReceivedProduct>& receipts,
    const std::function<QString(const QString& locationId)>& locationName)
{
    ReceiptSummary summary;
    QHash<QString, LocationGroup> groups;
    for (const ReceivedProduct& receipt : receipts) {
        ReceiptProduct product{{}, receipt.productName, 0};
        for (const ReceivedAllocation& alloc : receipt.allocs) {
            if (alloc.qty <= 0)
                continue;
            // The name is looked up at a location's first positive allocation, so a location given
            // only zero quantities is neither looked up nor listed.
            if (!groups.contains(alloc.locationId)) {
                const QString name = locationName(alloc.locationId);
                groups.insert(alloc.locationId, LocationGroup{name, {}, 0});
                summary.locations.append({alloc.locationId, name});
            }
            LocationGroup& group = groups[alloc.locationId];
            group.items.append({receipt.productName, alloc.qty});
            group.subtotal += alloc.qty;
            summary.totalsByLocation[alloc.locationId] += alloc.qty;
            product.byLocation[alloc.locationId] += alloc.qty;
            product.total += alloc.qty;
            summary.totalQty += alloc.qty;
        }
        if (product.total > 0)
            summary.products.append(std::move(product));
    }
    // Stable, so locations whose names differ only in case stay in the order first met.
    std::stable_sort(summary.locations.begin(), summary.locations.end(),
        [](const ReceiptLocation& a, const ReceiptLocation& b) { return a.name.toLower() < b.name.toLower(); });
    for (const ReceiptLocation& location : summary.locations)
        summary.groups.append(groups.value(location.id));
    return summary;
}

} // namespace ravelin
