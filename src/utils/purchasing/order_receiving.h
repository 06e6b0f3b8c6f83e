#pragma once

#include "models/online_store/catalogue.h"
#include "models/online_store/inventory_change.h"
#include "models/online_store/shopify_location.h"
#include "models/purchasing/supplier_order.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ravelin {

// Where a purchase order is received: the device's default location while it is
// active, else the only active location; with several active and no usable default,
// staff choose among them (the first offered first); with none active, nowhere.
struct ReceivingLocation {
    std::optional<QString> chosen;
    QList<ShopifyLocation> toChooseFrom;
};
ReceivingLocation receivingLocationFor(const QList<ShopifyLocation>& locations, const QString& defaultLocationId);

// What receiving an order adds to stock at the location: one delta of bottles per line
// whose variant the cached catalogue knows with an inventory item, in line order; and
// the lines that add nothing (off-catalogue, or a variant not in the catalogue), named
// so that staff can add their stock by hand.
struct OrderReceiptPlan {
    QList<StockDelta> deltas;
    QStringList notAdded;
};
OrderReceiptPlan orderReceiptPlan(const SupplierOrder& order, const Catalogue& catalogue, const QString& locationId);

// The key the order's stock adjustment is sent under: the same on every device and
// every try, so that the online store does it at most once. The store answers a key
// again as it first did, a refusal too; so after a refusal (nothing done) the next key
// of the order's sequence is tried, which every device walks alike: a key that was done
// answers every device with that one adjustment.
QString orderReceiptKey(const QString& orderId, int attempt = 0);

} // namespace ravelin
