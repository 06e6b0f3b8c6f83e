#pragma once

#include "models/pricing/advent_set.h"
#include "state/notifier.h"
#include "state/provider.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace ravelin::state {
class ProviderContainer;
}

namespace ravelin {

// The shop's gift sets, newest first, as the store's live list delivers them while a
// store is bound. Writes go to the store and come back through the live list. A set
// document that cannot be read is left out and logged, so it hides no other set.
class AdventSetsNotifier : public state::Notifier<QList<AdventSet>> {
    Q_OBJECT
public:
    // How often an edit is applied again to a set another device changed meanwhile.
    static constexpr int kEditAttempts = 4;
    // A claim not renewed for this long is taken to be of a device that stopped: another
    // device may take it over and resume from the steps recorded.
    static constexpr std::chrono::minutes kTakeOverAfter{5};
    static inline const QString kSetGoneMessage = QStringLiteral("This set has been deleted.");
    static inline const QString kAlreadyCommittedMessage = QStringLiteral("This set has already been committed.");
    static inline const QString kClaimedElsewhereMessage =
        QStringLiteral("This set is being committed on another device, so it is left to that device.");
    static inline const QString kChangedElsewhereMessage =
        QStringLiteral("This set has been changed on another device: check its lines and commit again.");
    static inline const QString kStockMovedMessage = QStringLiteral(
        "Stock has already been taken off for this set, so its commit cannot be abandoned: commit it again to finish.");
    static inline const QString kCommitUnderWayMessage =
        QStringLiteral("This set is being committed, so its lines cannot change until the commit has finished.");

    QList<AdventSet> build(state::Ref& ref) override;

    // Writes the set whole, whatever the store holds.
    QCoro::Task<> save(AdventSet set);
    QCoro::Task<> remove(QString setId);
    // Applies the edit to the set as the store holds it now and writes the result
    // while the store still holds that version, applying it again when another device
    // wrote first; gives the set written. The edit changes lines and overrides only:
    // the stored status and commit stay, so a committed set stays committed, and its
    // lines stay as committed. While a commit is under way a change of lines is
    // refused. `savedBy` replaces the saving user's name when given. Fails with
    // kSetGoneMessage when the set no longer exists.
    QCoro::Task<AdventSet> saveEdits(
        QString setId, std::function<void(AdventSet&)> edit, std::optional<QString> savedBy = std::nullopt);

    // The commit of a set is claimed by one device at a time, and each step the online
    // store has done is recorded on the set, so that a commit again resumes after it.
    // Claims the commit of the set as shown for the device, keeps the device's own claim
    // to resume, or takes over another device's claim not renewed for kTakeOverAfter,
    // with its steps; gives the set as written, with its claim. Refused for a set
    // committed, claimed by another device lately, or whose stored lines are no longer
    // those shown.
    QCoro::Task<AdventSet> claimCommit(AdventSet shown, QString deviceId, QDateTime now);
    // Records the progress of the device's claim, renewed at its claimedAt; refused
    // when the claim is not its.
    QCoro::Task<AdventSet> recordCommitProgress(QString setId, AdventCommitProgress progress);
    // Drops the device's own claim when nothing of it reached the online store (a
    // commit that failed before moving stock); nothing when the claim is not its.
    QCoro::Task<> releaseCommit(QString setId, QString deviceId);
    // "Abandon commit": drops the claim of whichever device holds it, while nothing has
    // moved; refused with kStockMovedMessage once something may have.
    QCoro::Task<> abandonCommit(QString setId);
    // Marks the set committed now with the costing, keeping the progress as the record
    // of what the online store did.
    QCoro::Task<AdventSet> finishCommit(QString setId, AdventCommitProgress progress, AdventCosting costing,
        QDateTime now, std::optional<QString> savedBy);

    // The draft sets other than the given one holding a line of the variant, in the
    // list's order.
    QList<AdventSet> otherSetsUsing(const QString& variantId, const QString& setId) const;

private:
    // Writes the change of the set as stored while the store holds that version,
    // again after another device's write; gives what was written. The change may
    // throw to write nothing.
    QCoro::Task<AdventSet> rewrite(QString setId, std::function<AdventSet(const AdventSet& stored)> change);

    state::ProviderContainer* container_ = nullptr;
};

extern const state::NotifierProvider<AdventSetsNotifier> adventSetsProvider;

} // namespace ravelin
