#pragma once

#include "models/operation_entry.h"
#include "models/sales/sale_alert.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

// The refusals of a move of a sale to the bar (SalesMonitorNotifier::transferSaleToBar).
namespace ravelin {

inline const QString kBarMoveNoShop = QStringLiteral("No shop location set");
inline const QString kBarMoveNoBar = QStringLiteral("No bar location set \u2014 select it in Sales Monitor settings");
inline const QString kBarMoveNotConnected = QStringLiteral("Shopify not connected");
inline const QString kBarMoveGone = QStringLiteral("This sale is no longer in the list.");
inline const QString kBarMoveNoVariants = QStringLiteral("No variant data on this sale");
inline const QString kBarMoveNoItems =
    QStringLiteral("Could not find inventory details for these products \u2014 check Shopify connection");
inline const QString kBarMoveTakenElsewhere = QStringLiteral("This sale was already dealt with on another device.");

// Runs the move of the journal's entry (kind BarMovePlan::kJournalKind) on from where it
// stands, from its frozen plan: the sale claimed (on a shared store), then each step not
// done. A failure before anything reached the store forgets the entry and frees the
// claim; any other keeps it open with its problem. A sale moved on another device fails
// with WorkClaimRefused (completed) saying kBarMoveTakenElsewhere. `claimed`, when given,
// says whether this try came to hold the sale (so a failure is the move's own). Gives
// the shop levels left at 0 that were tracked before.
QCoro::Task<QList<ZeroStockShopLevel>> runBarMove(
    state::ProviderContainer& container, OperationEntry entry, bool* claimed = nullptr);
// The open-work list's ends of an unfinished move: Finish runs it on from the journal's
// entry; Give up ends it given up and lets the sale's claim go (marked as having reached
// the store when it did, so a device taking it over reads the stock first). Neither
// undoes what the store did; an entry already ended is left as it is.
QCoro::Task<> finishBarMove(state::ProviderContainer& container, QString orderId);
QCoro::Task<> giveUpBarMove(state::ProviderContainer& container, QString orderId, QString why);

} // namespace ravelin
