#pragma once

#include "models/stock/transfer_item.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// What a submission of the transfer state came to.
struct TransferOutcome {
    enum class Kind {
        nothing, // no store connection, or the transfer is not ready
        completed, // the store holds the corrected and moved stock; the state is reset
        refused, // refused before any stock call; the message is the state's error
        askWithoutSession, // the shared session is missing: submit only when told to
        storeFailed, // the online store refused or failed; the message is the state's error
        failed, // any other failure; the message is the state's error
    };
    Kind kind = Kind::nothing;
    QString message;
    QList<TransferItem> submitted; // the lines as submitted (completed)
    QString fromName;
    QString toName;
    // storeFailed before the move was sent: the lines whose item the shop location does
    // not stock, which the message names; stocking them there lets the move through.
    QList<TransferItem> notStockedAtShop;
};

inline const QString kSameLocationsRefusal = QStringLiteral("Choose two different locations.");
inline const QString kSubmittedElsewhereRefusal = QStringLiteral("This transfer was already submitted on another device.");
inline const QString kTransferSubmittingRefusal =
    QStringLiteral("This transfer is being submitted from the picking list: wait for it to end there.");
inline const QString kTransferNotConnected = QStringLiteral("Shopify not connected");
inline const QString kTransferSessionGone = QStringLiteral(
    "The restock session is no longer in the store: it may have been submitted on another device. Submit it from the "
    "picking list to go on without it.");

// Submits the transfer state to the online store as an operation of the journal
// (models/stock/restock_transfer_plan.h): its lines frozen, it marks the shared session
// as this device's submission, sets the storage figures found, raises a shop figure that
// is still below 0 to 0 (only while the store holds the figure read), moves the
// effective quantities in one adjustment referenced "Restock dd/MM/yyyy" of the picking
// date, logs the transfer, marks the session's submission completed and resets the
// state. Submitting again after a failure, or after the program ended, goes on with the
// unfinished transfer: the steps done are skipped, a move whose answer was lost is sent
// again under its key, so nothing moves twice; lines changed before the move left are
// sent from their new figures. `withoutSession` submits when the shared session is
// missing. A move refused because an item is not stocked at a location names those
// lines in its message.
QCoro::Task<TransferOutcome> submitTransfer(state::ProviderContainer& container, QDateTime pickedAt, bool withoutSession);

// The open-work list's ends of an unfinished transfer (the journal's entry of that id):
// Finish runs it on from its frozen lines as a submission again does, without the
// session only where it was first submitted without one, and fails with the refusal or
// failure in words; Give up ends it given up, lets the session's `submission` go while
// no stock can have moved (the move never sent), and frees the picking list that names
// it to submit anew. One the picking list is submitting is refused
// (kTransferSubmittingRefusal); an entry already ended is left as it is. Neither undoes
// what the store did.
QCoro::Task<> finishRestockTransfer(state::ProviderContainer& container, QString transferId);
QCoro::Task<> giveUpRestockTransfer(state::ProviderContainer& container, QString transferId, QString why);

} // namespace ravelin
