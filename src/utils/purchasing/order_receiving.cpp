#include "utils/purchasing/order_receiving.h"

#include "platform/ids.h"

#include <QHash>

namespace ravelin {

ReceivingLocation receivingLocationFor(const QList<ShopifyLocation>& locations, const QString& defaultLocationId)
{
    QList<ShopifyLocation> active;
    for (const ShopifyLocation& location : locations) {
        if (location.isActive)
            active.append(location);
    }
    for (const ShopifyLocation& location : active) {
        if (!defaultLocationId.isEmpty() && location.id == defaultLocationId)
            return {location.id, {}};
    }
    if (active.size() == 1)
        return {active.first().id, {}};
    return {std::nullopt, active};
}

OrderReceiptPlan orderReceiptPlan(const SupplierOrder& order, const Catalogue& catalogue, const QString& locationId)
{
    QHash<QString, QString> itemOfVariant;
    for (const ProductRecord& product : catalogue) {
        for (const ProductVariant& variant : product->variants) {
            if (!variant.inventoryItemId.isEmpty())
                itemOfVariant.insert(variant.id, variant.inventoryItemId);
        }
    }
    OrderReceiptPlan plan;
    for (const SupplierOrderLine& line : order.lines) {
        const auto item = line.isOffCatalogue() ? itemOfVariant.cend() : itemOfVariant.constFind(line.shopifyVariantId);
        if (item == itemOfVariant.cend())
            plan.notAdded.append(line.title());
        else
            plan.deltas.append({qint64(line.bottles()), *item, locationId});
    }
    return plan;
}

QString orderReceiptKey(const QString& orderId, int attempt)
{
    const QString key = QStringLiteral("supplier-order-receipt/") + orderId;
    return platform::uuidV5(attempt == 0 ? key : key + u'/' + QString::number(attempt));
}

} // namespace ravelin
