#pragma once

#include "models/operation_entry.h"
#include "models/work_claim.h"
#include "platform/error.h"
#include "state/provider.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

class FirestoreWorkClaimRepository;

// The claim of another device's operation, still held, or the work done already: the
// work is left to it. The message names the holder.
class WorkClaimRefused : public Error {
public:
    enum class Reason { heldElsewhere, completed };

    WorkClaimRefused(QString message, Reason reason, WorkClaim holder)
        : Error(std::move(message)), reason_(reason), holder_(std::move(holder))
    {
    }
    Reason reason() const noexcept { return reason_; }
    const WorkClaim& holder() const noexcept { return holder_; }

private:
    Reason reason_;
    WorkClaim holder_;
};

// How an operation came to hold its claim.
struct ClaimTaken {
    enum class How {
        fresh, // nobody held it: the work starts here
        resumed, // the operation's own claim, from an earlier try or before a restart
        takenOver, // a stale holder's, or one released once its work may have reached a store
    };
    How how = How::fresh;
    QString key;
    WorkClaim claim;
    // The claim replaced on a take-over: what its work did is read before anything is
    // written again.
    std::optional<WorkClaim> previous;
};

// The one claim of the kernel on work that two devices can start on the same thing (an
// invoice's commit, a sale's move to the bar, an order's receipt): a journaled operation
// takes it before its first outside write, and it ends when the operation ends.
// - Taking is a create of the claim's document, never a read then a write: of two
//   devices pressing at once one makes it, the other is refused with who holds it.
// - The operation's own claim (same device, same operation) is taken again by a retry
//   or a start after a kill, and its time renewed.
// - A claim held with no progress for the stale time (kWorkClaimStaleMinutes, 10
//   minutes) is taken over, under the version read, so of two devices only one does;
//   so is one released after its work may have reached a store. The taker is told, and
//   reads what the work did before it writes again.
// - A completed claim refuses every other operation: the work is done.
class WorkClaims {
public:
    static inline const QString kDoneMessage = QStringLiteral("%1 was already done on %2.");

    explicit WorkClaims(state::ProviderContainer& container);

    // Throws WorkClaimRefused, or ravelin::Error when the shared store cannot be
    // reached or no store is set up.
    QCoro::Task<ClaimTaken> take(WorkIdentity identity, QString operationId);
    // Ends the operation's claim as done, or as released without the work finished
    // (`reachedStore`: whether anything of it may have reached a store, so that the next
    // taker reads first). A claim that is no longer the operation's is left as it is.
    QCoro::Task<> complete(QString key, QString operationId);
    QCoro::Task<> release(QString key, QString operationId, bool reachedStore);
    // The claim as stored now, if any.
    QCoro::Task<std::optional<WorkClaim>> read(QString key);

private:
    // Rewrites the operation's own claim with the change, under the version read.
    QCoro::Task<> end(QString key, QString operationId, WorkClaim::State state, bool reachedStore);

    std::shared_ptr<FirestoreWorkClaimRepository> repository_;
    QString deviceId_;
    std::function<QDateTime()> clock_;
    qint64 staleAfterSecs_ = 0;
};

// The operation a claim names for a journal entry: its id and when it started, so that
// an entry kept under a natural id (the sale's) started again after the last one ended
// is another operation.
QString claimOperationOf(const OperationEntry& entry);
// A claim an operation holds, recorded on its journal entry as a claim step (done, with
// the claim's key and identity), so that whoever ends the entry ends its claims: the
// operation's own claim, or with a role a second one (the delivery an invoice receives).
void recordClaim(OperationEntry& entry, const ClaimTaken& taken, const QString& role = {});
std::optional<QString> claimKeyOf(const OperationEntry& entry, const QString& role = {});
// Completes every claim the entry records, as the last step of its operation before
// it is finished: a failure keeps the operation unfinished, for Finish to complete them.
QCoro::Task<> completeClaimsOf(state::ProviderContainer& container, OperationEntry entry);
// Ends the claims an entry records as its operation ended (finished: completed; given
// up or forgotten: released). A failure is logged: the claim then goes stale and is
// taken over.
QCoro::Task<> endClaimOf(state::ProviderContainer& container, OperationEntry entry);
// The same for the entry of that kind and id as the journal holds it now, once it has
// been given up; nothing when the journal has none.
QCoro::Task<> endClaimOf(state::ProviderContainer& container, QString kind, QString id);

extern const state::Provider<std::shared_ptr<FirestoreWorkClaimRepository>> workClaimRepositoryProvider;

} // namespace ravelin
