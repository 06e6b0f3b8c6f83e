#pragma once

#include "models/purchasing/customer_request.h"
#include "models/purchasing/supplier_order.h"

#include <QList>
#include <QString>

#include <optional>

namespace ravelin {

// The purchase order line of a request: by the bottle the bottles wanted, by the case
// enough whole cases of the pack (1 without one) to hold them, at least one.
SupplierOrderLine orderLineForRequest(const CustomerRequest& request);
// What putting the request on an order costs in pounds (its line's cost); none while
// the request has no unit price.
std::optional<double> requestOrderCost(const CustomerRequest& request);
// The order's note naming the waiting customers: a heading, then a line per request;
// "" for none.
QString purchaseOrderNoteForRequests(const QList<CustomerRequest>& requests);
// The order's notes with the requests' note block after what it held.
QString notesWithRequests(const std::optional<QString>& notes, const QList<CustomerRequest>& requests);

} // namespace ravelin
