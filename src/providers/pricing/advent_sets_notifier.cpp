/*
 * Keeps the list of gift sets in step with a store listener and carries out edits and commits as
 * conditional writes. No write touches the held list: the listener brings the result back. Edits
 * and commit steps go through one read, change and write loop, each supplying a function that
 * checks the stored set and returns the next one. A commit runs as a claim, then recorded
 * progress, then the finish, and the later steps check that the device still holds the claim.
 */
#include "providers/pricing/advent_sets_notifier.h"

#include "platform/crash_log.h"
#include "platform/document_store/write_batch.h"
#include "platform/error.h"
#include "providers/pricing/pricing_repositories.h"
#include "providers/store_id_provider.h"
#include "repositories/pricing/firestore_advent_repository.h"
#include "state/provider_container.h"

#include <QPointer>

#include <algorithm>

namespace ravelin {

const state::NotifierProvider<AdventSetsNotifier> adventSetsProvider(QStringLiteral("adventSetsProvider"));

namespace {

void reportUnreadable(const QList<repository::UnreadableDocument>& unreadable)
{
    for (const auto& document : unreadable) {
        if (document.changed)
            platform::CrashLog::breadcrumb(
                QStringLiteral("advent_sets: the set %1 is left out: %2").arg(document.id, document.message));
    }
}

// These are the two refusals that reading the set again can cure; rewrite passes the others to its
// caller.
bool anotherWriteCameFirst(const platform::WritePreconditionError& e)
{
    return e.reason() == platform::WritePreconditionError::Reason::Changed
        || e.reason() == platform::WritePreconditionError::Reason::AlreadyExists;
}

} // namespace

QList<AdventSet> AdventSetsNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    if (ref.watch(listenerStoreIdProvider).isEmpty())
        return {};
    const auto repository = ref.watch(adventRepositoryProvider);
    // The guarded pointer turns null when the notifier is destroyed, so a list delivered later is
    // not applied.
    QPointer self(this);
    auto registration = std::make_shared<platform::ListenerRegistration>(repository->watch(
        [self](repository::ReadableList<AdventSet> list) {
            reportUnreadable(list.unreadable);
            if (!self)
                return;
            std::stable_sort(list.records.begin(), list.records.end(),
                [](const AdventSet& a, const AdventSet& b) { return a.createdAt > b.createdAt; });
            self->setState(std::move(list.records));
        },
        [](const QString& message) {
            platform::CrashLog::breadcrumb(QStringLiteral("advent_sets stream error: ") + message);
        }));
    // Ends the listener together with the build that made it, so sets of a store bound earlier
    // cannot overwrite those of the next.
    ref.onDispose([registration] { registration->remove(); });
    return {};
}

QCoro::Task<> AdventSetsNotifier::save(AdventSet set)
{
    const auto repository = container_->read(adventRepositoryProvider);
    co_await repository->upsert(std::move(set));
}

QCoro::Task<> AdventSetsNotifier::remove(QString setId)
{
    const auto repository = container_->read(adventRepositoryProvider);
    co_await repository->remove(std::move(setId));
}

// Each turn reads the set afresh, applies the change to it and writes on condition that the stored
// update time is still the one read. The change may therefore run several times and must work from
// its argument alone; whatever it throws ends the loop with nothing written.
QCoro::Task<AdventSet> AdventSetsNotifier::rewrite(
    QString setId, std::function<AdventSet(const AdventSet& stored)> change)
{
    const auto repository = container_->read(adventRepositoryProvider);
    std::optional<AdventSet> written;
    for (int attempt = 1; !written; ++attempt) {
        const FirestoreAdventRepository::StoredSet stored = co_await repository->getSet(setId);
        if (!stored.set)
            throw Error(kSetGoneMessage);
        AdventSet next = change(*stored.set);
        bool refused = false;
        try {
            co_await repository->replaceIfUnchanged(next, stored.updateTime);
        } catch (const platform::WritePreconditionError& e) {
            // With four attempts, a conflict on turns 1 to 3 leads to another read, and one on
            // turn 4 goes to the caller.
            if (!anotherWriteCameFirst(e) || attempt >= kEditAttempts)
                throw;
            refused = true;
        }
        if (!refused)
            written = std::move(next);
    }
    co_return *written;
}

QCoro::Task<AdventSet> AdventSetsNotifier::saveEdits(
    QString setId, std::function<void(AdventSet&)> edit, std::optional<QString> savedBy)
{
    return rewrite(std::move(setId), [edit = std::move(edit), savedBy](const AdventSet& stored) {
        AdventSet next = stored;
        edit(next);
        // Compared after the edit has run, so an edit of overrides alone still passes during a
        // commit, while a change of lines refuses the whole edit.
        if (stored.commitProgress && stored.status == AdventSetStatus::draft && next.lines != stored.lines)
            throw Error(kCommitUnderWayMessage);
        next.id = stored.id;
        next.status = stored.status;
        next.committedAt = stored.committedAt;
        next.costing = stored.costing;
        next.commitProgress = stored.commitProgress;
        // On a committed set the edit's line changes are dropped without an error.
        if (stored.status == AdventSetStatus::committed)
            next.lines = stored.lines;
        if (savedBy)
            next.savedBy = savedBy;
        return next;
    });
}

QCoro::Task<AdventSet> AdventSetsNotifier::claimCommit(AdventSet shown, QString deviceId, QDateTime now)
{
    const QString setId = shown.id;
    return rewrite(setId, [shown = std::move(shown), deviceId, now](const AdventSet& stored) {
        if (stored.status == AdventSetStatus::committed)
            throw Error(kAlreadyCommittedMessage);
        const bool takingOver = stored.commitProgress && stored.commitProgress->deviceId != deviceId;
        // A claim made at 12:00:00 holds against other devices until 12:05:00: at 12:04:59 the sum
        // is later than now and the call is refused, at 12:05:00 they are equal and the takeover
        // goes on. The device's own claim skips this check.
        if (takingOver && stored.commitProgress->claimedAt.addSecs(kTakeOverAfter.count() * 60) > now)
            throw Error(kClaimedElsewhereMessage);
        if (stored.lines != shown.lines)
            throw Error(kChangedElsewhereMessage);
        AdventSet next = stored;
        if (!next.commitProgress)
            next.commitProgress = AdventCommitProgress{deviceId, now, {}, {}, {}, {}, false};
        // Taken over with the steps the other device recorded, to resume after them.
        next.commitProgress->deviceId = deviceId;
        next.commitProgress->claimedAt = now;
        return next;
    });
}

// The stored progress is replaced whole, claim time included, so the caller must pass all steps
// done so far and not just the latest. A device whose claim has been taken over is refused here.
QCoro::Task<AdventSet> AdventSetsNotifier::recordCommitProgress(QString setId, AdventCommitProgress progress)
{
    return rewrite(std::move(setId), [progress = std::move(progress)](const AdventSet& stored) {
        if (!stored.commitProgress || stored.commitProgress->deviceId != progress.deviceId)
            throw Error(kClaimedElsewhereMessage);
        AdventSet next = stored;
        next.commitProgress = progress;
        return next;
    });
}

// When the claim is not to be dropped, the set is written back as it was and no error is raised
// for it.
QCoro::Task<> AdventSetsNotifier::releaseCommit(QString setId, QString deviceId)
{
    QCoro::Task<AdventSet> releasing = rewrite(std::move(setId), [deviceId](const AdventSet& stored) {
        AdventSet next = stored;
        if (stored.status == AdventSetStatus::draft && stored.commitProgress && stored.commitProgress->deviceId == deviceId
            && stored.commitProgress->nothingMoved())
            next.commitProgress.reset();
        return next;
    });
    co_await std::move(releasing);
}

QCoro::Task<> AdventSetsNotifier::abandonCommit(QString setId)
{
    QCoro::Task<AdventSet> abandoning = rewrite(std::move(setId), [](const AdventSet& stored) {
        if (stored.status == AdventSetStatus::committed)
            throw Error(kAlreadyCommittedMessage);
        AdventSet next = stored;
        // With no claim there is nothing to drop, so abandoning a second time succeeds.
        if (!stored.commitProgress)
            return next;
        if (!stored.commitProgress->nothingMoved())
            throw Error(kStockMovedMessage);
        next.commitProgress.reset();
        return next;
    });
    co_await std::move(abandoning);
}

// Status, time, costing and progress go out in one conditional write, so this step cannot leave a
// set committed without its costing.
QCoro::Task<AdventSet> AdventSetsNotifier::finishCommit(QString setId, AdventCommitProgress progress,
    AdventCosting costing, QDateTime now, std::optional<QString> savedBy)
{
    return rewrite(std::move(setId), [progress = std::move(progress), costing, now, savedBy](const AdventSet& stored) {
        if (!stored.commitProgress || stored.commitProgress->deviceId != progress.deviceId)
            throw Error(kClaimedElsewhereMessage);
        AdventSet next = stored;
        next.status = AdventSetStatus::committed;
        next.committedAt = now;
        next.costing = costing;
        next.commitProgress = progress;
        if (savedBy)
            next.savedBy = savedBy;
        return next;
    });
}

// Searches the list last delivered and not the store, so the result is empty until the listener
// has brought the first list.
QList<AdventSet> AdventSetsNotifier::otherSetsUsing(const QString& variantId, const QString& setId) const
{
    QList<AdventSet> others;
    for (const AdventSet& set : state()) {
        if (set.id != setId && set.status != AdventSetStatus::committed && set.holdsVariant(variantId))
            others.append(set);
    }
    return others;
}

} // namespace ravelin
