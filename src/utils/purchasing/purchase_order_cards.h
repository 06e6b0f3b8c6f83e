#pragma once

#include "models/purchasing/supplier_order.h"
#include "models/suppliers/supplier.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// One order of the purchase orders list as its card shows it: the supplier's name
// ("Unknown supplier" when it is gone), the day it was sent (else made) as "d MMM yyyy"
// with its number of lines, its notes, and its total with no thousands separator.
struct PurchaseOrderCard {
    QString orderId;
    QString supplierName;
    QString dateLine;
    QString notes;
    QString total;
    SupplierOrderStatus status = SupplierOrderStatus::draft;

    bool operator==(const PurchaseOrderCard&) const = default;
};

// The cards of every order of the status (all with none), newest made first.
QList<PurchaseOrderCard> purchaseOrderCards(
    const QList<SupplierOrder>& orders, const QList<Supplier>& suppliers, std::optional<SupplierOrderStatus> filter);

} // namespace ravelin
