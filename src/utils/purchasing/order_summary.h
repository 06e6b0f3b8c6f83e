#pragma once

#include "models/purchasing/supplier_order.h"

#include <QColor>
#include <QList>
#include <QString>

namespace ravelin {

// The colour of an order's status on the supplier screens: draft orange, sent blue,
// received green, partial teal.
QColor supplierOrderStatusColour(SupplierOrderStatus status);
// "3 lines  ·  05/03/2025": the order's lines and the day it was sent, else the day it
// was made.
QString orderSummaryTitle(const SupplierOrder& order);
// The supplier's orders, newest made first (orders made at the same time keep the
// list's order).
QList<SupplierOrder> supplierOrdersNewestFirst(const QList<SupplierOrder>& orders, const QString& supplierId);

} // namespace ravelin
