#pragma once

#include "models/operation_entry.h"
#include "models/work_claim.h"
#include "platform/error.h"

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// How receiving an order went: the stock adjustments made (one per line added), and
// the lines that added nothing, named for staff to add by hand.
struct OrderReceived {
    int productsUpdated = 0;
    QStringList notAdded;
};

// The stock was added, but the order could not be marked received: receiving it again
// writes the status alone.
class OrderStockAddedError : public Error {
public:
    using Error::Error;
};

// Receiving a sent purchase order into the online store's stock, on this device's
// operation journal under the order's id: the order is read from the store first and
// refused unless it is still sent; the order's delivery is claimed (deliveryWork, the
// same claim an invoice import linked to the order takes), so that of two devices, or a
// device and an invoice commit, one receives it and the other is told who does; its
// lines' bottles go in one adjustment ("received") made ready once (each change from the
// quantity read then) and sent, again after a lost answer or a restart, under one key
// made from the order, so that the online store adds the stock at most once whichever
// device or try sends it; then the order's status alone is written as received. An
// unfinished receipt is finished, or given up by a person, from the order's screen.
namespace order_receiving {

inline const QString kJournalKind = QStringLiteral("supplierOrderReceipt");
inline const QString kAlreadyReceived = QStringLiteral("This order was already received.");

// The delivery of the order (its first and, while orders are received whole, only
// receipt), whether received on the order or through the invoice linked to it.
WorkIdentity deliveryWork(const QString& orderId);

// Receives the order at the location under the reference ("Received from " + the
// supplier); an unfinished receipt of the order is finished instead. Fails with the
// error's readable message; OrderStockAddedError once the stock is in.
QCoro::Task<OrderReceived> receive(state::ProviderContainer& container, QString orderId, QString locationId, QString reference);
// The order's unfinished receipt on this device, if any.
std::optional<OperationEntry> unfinished(state::ProviderContainer& container, const QString& orderId);
// Ends the unfinished receipt without doing more, given up by the signed-in person for
// the reason given: what the stores did stays done.
QCoro::Task<> giveUp(state::ProviderContainer& container, QString orderId, QString why);

} // namespace order_receiving

} // namespace ravelin
