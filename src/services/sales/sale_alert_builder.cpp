#include "services/sales/sale_alert_builder.h"

#include "models/online_store/shopify_product.h"
#include "platform/ids.h"

#include <QSet>

namespace ravelin {

CatalogueVariantIndex::CatalogueVariantIndex(Catalogue catalogue, QString shopLocationId)
    : catalogue_(std::move(catalogue)), shopLocationId_(std::move(shopLocationId))
{
    for (const ProductRecord& product : catalogue_) {
        for (const ProductVariant& variant : product->variants) {
            if (!shopStock_.contains(variant.id))
                shopStock_.insert(variant.id, variant.availableAt(shopLocationId_));
            if (!variant.inventoryItemId.isEmpty() && !items_.contains(variant.id))
                items_.insert(variant.id, variant.inventoryItemId);
        }
    }
}

bool CatalogueVariantIndex::indexes(const Catalogue& catalogue, const QString& shopLocationId) const
{
    return catalogue.size() == catalogue_.size() && catalogue.constData() == catalogue_.constData()
        && shopLocationId == shopLocationId_;
}

qint64 CatalogueVariantIndex::shopStockOf(const QString& variantId) const { return shopStock_.value(variantId, -1); }

std::optional<QString> CatalogueVariantIndex::inventoryItemOf(const QString& variantId) const
{
    const auto found = items_.constFind(variantId);
    if (found == items_.cend())
        return std::nullopt;
    return *found;
}

QStringList saleVariantIds(const QList<ShopifyOrder>& orders)
{
    qsizetype lines = 0;
    for (const ShopifyOrder& order : orders)
        lines += order.lineItems.size();
    QStringList ids;
    ids.reserve(lines);
    QSet<QString> met;
    met.reserve(lines);
    for (const ShopifyOrder& order : orders) {
        for (const OrderLineItem& line : order.lineItems) {
            if (line.variantId && !met.contains(*line.variantId)) {
                met.insert(*line.variantId);
                ids.append(*line.variantId);
            }
        }
    }
    return ids;
}

std::optional<SaleAlert> saleAlertOf(const ShopifyOrder& order, const std::optional<QString>& shopLocationId,
    const QMap<QString, qint64>& liveStock, const CatalogueVariantIndex& catalogue)
{
    const std::optional<QSet<QString>> atShop =
        shopLocationId ? order.variantsAtLocation(*shopLocationId) : std::optional<QSet<QString>>();
    QList<SaleAlertItem> items;
    items.reserve(order.lineItems.size());
    for (const OrderLineItem& line : order.lineItems) {
        if (atShop && !(line.variantId && atShop->contains(*line.variantId)))
            continue;
        qint64 stock = -1;
        if (line.variantId) {
            const auto live = liveStock.constFind(*line.variantId);
            if (live != liveStock.cend())
                stock = *live;
            else if (shopLocationId)
                stock = catalogue.shopStockOf(*line.variantId);
        }
        items.append({line.title, line.variantTitle, line.variantId, line.quantity, stock});
    }
    if (items.isEmpty())
        return std::nullopt;
    bool parsed = false;
    const double total = order.totalPrice.toDouble(&parsed);
    return SaleAlert{platform::uuidV4(), order.id, order.name, std::move(items), order.isOnlineSale(), order.createdAt,
        parsed ? total : 0.0, false, std::nullopt};
}

QList<SaleAlert> newSaleAlerts(const QList<ShopifyOrder>& orders, const QSet<QString>& seen,
    const std::optional<QString>& shopLocationId, const QMap<QString, qint64>& liveStock, const CatalogueVariantIndex& catalogue)
{
    QList<SaleAlert> alerts;
    for (const ShopifyOrder& order : orders) {
        if (seen.contains(order.id))
            continue;
        if (std::optional<SaleAlert> alert = saleAlertOf(order, shopLocationId, liveStock, catalogue))
            alerts.append(std::move(*alert));
    }
    return alerts;
}

QSet<QString> alertsDismissedBy(const QList<SaleAlert>& alerts, const QSet<QString>& orderIds, const QSet<QString>& leftOut)
{
    QSet<QString> ids;
    for (const SaleAlert& alert : alerts) {
        if (!alert.isDismissed && orderIds.contains(alert.orderId) && !leftOut.contains(alert.orderId))
            ids.insert(alert.id);
    }
    return ids;
}

QSet<QString> fulfilmentAutoDismissOrderIds(const QList<ShopifyOrder>& orders)
{
    QSet<QString> ids;
    for (const ShopifyOrder& order : orders) {
        if (order.displayFulfillmentStatus.compare(QLatin1String("FULFILLED"), Qt::CaseInsensitive) == 0 && order.isOnlineSale())
            ids.insert(order.id);
    }
    return ids;
}

} // namespace ravelin
