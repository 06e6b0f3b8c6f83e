#pragma once

#include "models/purchasing/customer_request.h"
#include "models/purchasing/supplier_order.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

inline const QString kAddToOrderFailed = QStringLiteral("Could not add to the order: ");
inline const QString kRequestOrderedAlready = QStringLiteral("This request is already on an order.");
inline const QString kRequestGone = QStringLiteral("This request is no longer on file.");

// The newest draft order of the supplier, if any.
std::optional<SupplierOrder> requestDraftCandidate(const QList<SupplierOrder>& orders, const QString& supplierId);

// Puts the request's line and note on the draft given, or on a new draft for its
// supplier, under the request's claim (another device putting it on an order at the
// same moment: WorkClaimRefused naming it), once the stored request shows it is not on
// an order already (kRequestOrderedAlready; kRequestGone when it was deleted); once the
// store has the order, moves the request to ordered on it. Gives the order. The order
// names the request (requestIds): a press taking over the claim of one that stopped part
// way (killed, or an answer lost) finds the order it wrote and moves the request to it,
// never adding the line twice. A refused order write fails with kAddToOrderFailed and
// why, leaving the request as it was; the draft is written only while it is still as shown.
QCoro::Task<SupplierOrder> putRequestOnOrder(
    state::ProviderContainer& container, CustomerRequest request, std::optional<SupplierOrder> draft);

} // namespace ravelin
