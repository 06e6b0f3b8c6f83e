#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/shopify_order.h"
#include "models/sales/sale_alert.h"

#include <QHash>
#include <QMap>
#include <QStringList>

#include <functional>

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

    // A distinct id's place among the indexed ids (0 up to variantCount()) and the shop
    // stock of its first variant.
    struct Entry {
        qsizetype slot = 0;
        qint64 shopStock = 0;
    };
    const Entry* find(const QString& variantId) const;
    qsizetype variantCount() const { return shopStock_.size(); }

private:
    Catalogue catalogue_;
    QString shopLocationId_;
    QHash<QString, Entry> shopStock_;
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

// What one pass over a poll's orders gives: the alert of each order not seen yet that
// has a shop line, in the order received, each line's stock the catalogue's while the
// shop location is set (else -1) until the live answer is laid over it; and the
// distinct variant ids of those orders' lines, in the order first met, to ask the live
// answer for.
struct PolledSaleAlerts {
    QList<SaleAlert> alerts;
    QStringList variantIds;
};
PolledSaleAlerts polledSaleAlerts(const QList<ShopifyOrder>& orders, const std::function<bool(const QString&)>& seen,
    const std::optional<QString>& shopLocationId, const CatalogueVariantIndex& catalogue);
// Lays the live answer's shop stock over the alerts' lines it names.
void applyLiveShopStock(QList<SaleAlert>& alerts, const QMap<QString, qint64>& liveStock);
// Puts the newer alerts before the held ones, moving them, not copying.
void prependSaleAlerts(QList<SaleAlert>& held, QList<SaleAlert> newer);

// The alerts a set of shared dismissals acknowledges: those not dismissed yet whose
// order is in the set, leaving out the orders given.
QSet<QString> alertsDismissedBy(const QList<SaleAlert>& alerts, const QSet<QString>& orderIds, const QSet<QString>& leftOut);

// The ids of the online orders fulfilled whole, whose alerts dismiss themselves.
QSet<QString> fulfilmentAutoDismissOrderIds(const QList<ShopifyOrder>& orders);

} // namespace ravelin
