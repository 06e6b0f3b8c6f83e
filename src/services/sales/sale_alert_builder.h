#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/shopify_order.h"
#include "models/sales/sale_alert.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <optional>

namespace ravelin {

struct ProductVariant;

// The cached catalogue's variants by id, for the monitor's look-ups: the stock of the
// first variant of each id at the shop location, and the first inventory item of each.
// It keeps the catalogue it indexes.
class CatalogueVariantIndex {
public:
    CatalogueVariantIndex() = default;
    CatalogueVariantIndex(Catalogue catalogue, QString shopLocationId);

    // Whether it indexes this very catalogue (the same shared list) for the location.
    bool indexes(const Catalogue& catalogue, const QString& shopLocationId) const;
    // The first variant's available quantity at the shop (0 without a level there); -1
    // for a variant the catalogue lacks.
    qint64 shopStockOf(const QString& variantId) const;
    // The inventory item of the first variant of the id that has one.
    std::optional<QString> inventoryItemOf(const QString& variantId) const;

private:
    Catalogue catalogue_;
    QString shopLocationId_;
    QHash<QString, qint64> shopStock_;
    QHash<QString, QString> items_;
};

// The distinct variant ids of the orders' lines, in the order first met.
QStringList saleVariantIds(const QList<ShopifyOrder>& orders);

// The alert of an order as the monitor raises it: its shop lines (every line while the
// shop location is unset or the order names no fulfilment locations, else the lines
// whose variant a fulfilment order at the shop ships), each with the shop's stock from
// the live answer, else the catalogue's when the shop is set, else -1; none when no
// line is the shop's. The id is a fresh version-4 UUID. The catalogue is indexed for
// the shop location.
std::optional<SaleAlert> saleAlertOf(const ShopifyOrder& order, const std::optional<QString>& shopLocationId,
    const QMap<QString, qint64>& liveStock, const CatalogueVariantIndex& catalogue);

// The new alerts of a poll's orders: each order not seen yet that has a shop line, in
// the order received, its lines' shop stock from the live answer or the catalogue.
QList<SaleAlert> newSaleAlerts(const QList<ShopifyOrder>& orders, const QSet<QString>& seen,
    const std::optional<QString>& shopLocationId, const QMap<QString, qint64>& liveStock, const CatalogueVariantIndex& catalogue);

// The alerts a set of shared dismissals acknowledges: those not dismissed yet whose
// order is in the set, leaving out the orders given.
QSet<QString> alertsDismissedBy(const QList<SaleAlert>& alerts, const QSet<QString>& orderIds, const QSet<QString>& leftOut);

// The ids of the online orders fulfilled whole, whose alerts dismiss themselves.
QSet<QString> fulfilmentAutoDismissOrderIds(const QList<ShopifyOrder>& orders);

} // namespace ravelin
