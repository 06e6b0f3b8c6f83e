#pragma once

#include "models/operation_entry.h"
#include "models/purchasing/supplier_order.h"
#include "models/work_claim.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// One supplier's "Create Order" on the reorder screen, on this device's operation
// journal under the order's id: the order (its id made once, its lines) and the version
// of the supplier's saved draft are frozen at the press; then the order is written
// (after a lost answer or a restart it is read back first, and written again only when
// the store does not have it), and last the draft is deleted, only as it was at the
// press, so that an edit saved since on another device is kept. A retry or a restart
// finishes the same order and never makes a second; an unfinished one is finished, or
// given up by a person, from the supplier's reorder screen.
namespace reorder_order_creation {

inline const QString kJournalKind = QStringLiteral("reorderOrderCreation");

// Makes the order (the supplier named for staff), unless an unfinished one of the
// supplier is on this device: that one is finished instead. Gives the order made; fails
// with the error's readable message, the operation left unfinished once the order may
// have reached the store.
QCoro::Task<SupplierOrder> create(state::ProviderContainer& container, SupplierOrder order, QString supplierName);
// The supplier's unfinished order on this device, if any.
std::optional<OperationEntry> unfinished(state::ProviderContainer& container, const QString& supplierId);
// A press's operation as it is frozen, nothing done yet: the order, and the version of
// the supplier's draft read at the press (none: no draft to delete).
OperationEntry pressed(const SupplierOrder& order, const QString& supplierName, const std::optional<QString>& draftVersion,
    const QDateTime& at);
// The claim of a press made from a saved draft: the supplier's draft as read at the
// press (none without a draft: nothing shared is ordered).
std::optional<WorkIdentity> draftWork(const OperationEntry& entry);
// The order an operation makes.
SupplierOrder orderOf(const OperationEntry& entry);
// Ends the supplier's unfinished order without doing more, given up by the signed-in
// person for the reason given: an order already written stays, and so does the draft.
QCoro::Task<> giveUp(state::ProviderContainer& container, QString supplierId, QString why);

} // namespace reorder_order_creation

} // namespace ravelin
