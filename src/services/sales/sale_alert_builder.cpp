#include "services/sales/sale_alert_builder.h"

#include "models/online_store/shopify_product.h"
#include "platform/ids.h"

#include <QRandomGenerator>
#include <QSet>
#include <QVarLengthArray>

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
    // Views of the orders' own ids: no count of each string to keep.
    QSet<QStringView> met;
    met.reserve(lines);
    for (const ShopifyOrder& order : orders) {
        for (const OrderLineItem& line : order.lineItems) {
            if (!line.variantId)
                continue;
            // One look-up: the set grows only for an id not met before.
            const qsizetype before = met.size();
            met.insert(QStringView(*line.variantId));
            if (met.size() != before)
                ids.append(*line.variantId);
        }
    }
    return ids;
}

namespace {

// The variants an order ships from one location, for its lines one after another. The
// lines mostly come in the order their fulfilment orders list them, so each look-up
// starts just after the last match and is mostly one comparison; a long list is hashed.
class SaleAlertShopVariants {
public:
    SaleAlertShopVariants(const ShopifyOrder& order, const QString& locationId)
    {
        for (const LocationVariants& at : order.locationVariants) {
            if (at.locationId == locationId) {
                for (const QString& id : at.variantIds)
                    ids_.append(QStringView(id));
            }
        }
        if (ids_.size() > kScanned) {
            hashed_ = *order.variantsAtLocation(locationId);
            ids_.clear();
        }
    }

    bool contains(const QString& variantId)
    {
        if (hashed_)
            return hashed_->contains(variantId);
        const qsizetype count = ids_.size();
        for (qsizetype k = 0; k < count; ++k) {
            const qsizetype i = next_ + k < count ? next_ + k : next_ + k - count;
            if (ids_[i] == variantId) {
                next_ = i + 1 < count ? i + 1 : 0;
                return true;
            }
        }
        return false;
    }

private:
    static constexpr qsizetype kScanned = 64;
    QVarLengthArray<QStringView, kScanned> ids_;
    qsizetype next_ = 0;
    std::optional<QSet<QString>> hashed_;
};

} // namespace

std::optional<SaleAlert> saleAlertOf(const ShopifyOrder& order, const std::optional<QString>& shopLocationId,
    const QMap<QString, qint64>& liveStock, const CatalogueVariantIndex& catalogue)
{
    std::optional<SaleAlertShopVariants> atShop;
    if (shopLocationId && !order.locationVariants.isEmpty())
        atShop.emplace(order, *shopLocationId);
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
    // Alert ids are never stored nor shown, so the quick generator serves.
    return SaleAlert{platform::uuidV4(*QRandomGenerator::global()), order.id, order.name, std::move(items), order.isOnlineSale(), order.createdAt,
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
