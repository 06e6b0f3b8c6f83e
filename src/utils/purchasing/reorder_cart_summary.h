#pragma once

#include "models/purchasing/supplier_order.h"

#include <QList>
#include <QString>

namespace ravelin {

// What a cart line comes to: its quantity times its unit price, in whole pence.
qint64 cartLineSubtotal(const SupplierOrderLine& line);
// The sum of the lines' subtotals, in whole pence, so it is the sum of the subtotals
// shown.
qint64 cartTotal(const QList<SupplierOrderLine>& lines);
// "Reorder cart: 2 products · 5 items · £123.45": the lines, the quantity (items when any
// line is per bottle, else cases; singular for 1) and the total.
QString cartBannerText(const QList<SupplierOrderLine>& lines);
// The product name, with " — " and the variant title when the line has one.
QString cartLineTitle(const SupplierOrderLine& line);
// "£12.25/btl · subtotal £49.00", or "£45.50/cs · 6 btl/cs · subtotal £136.50".
QString cartLineDetail(const SupplierOrderLine& line);
// "1 product", "2 products".
QString productCountText(qsizetype count);

} // namespace ravelin
