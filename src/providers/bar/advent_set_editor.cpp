/*
 * Keeps one set's unsaved edits in a list laid over the stored set, and writes them after a pause,
 * on request or on closing. Edits and list updates both rebuild the shown set from the stored one.
 * One write runs at a time through flush; edits made meanwhile wait in the list and restart the
 * timer when it succeeds. The write also works without its editor, which lets closing start one
 * that outlives it.
 */
#include "providers/bar/advent_set_editor.h"

#include "platform/crash_log.h"
#include "platform/detached_task.h"
#include "platform/error.h"
#include "providers/accounts/staff_providers.h"
#include "providers/pricing/advent_sets_notifier.h"
#include "state/provider_container.h"

#include <QPointer>

#include <qcoro/qcorosignal.h>

#include <algorithm>

namespace ravelin {

namespace {

std::optional<AdventSet> findSet(const QList<AdventSet>& sets, const QString& id)
{
    for (const AdventSet& set : sets) {
        if (set.id == id)
            return set;
    }
    return std::nullopt;
}

} // namespace

AdventSetEditor::AdventSetEditor(state::ProviderContainer& container, QString setId, QObject* parent)
    : QObject(parent), container_(container), setId_(std::move(setId))
{
    timer_.setSingleShot(true);
    timer_.setInterval(kAutosaveMs);
    // Starting a running timer begins its interval again: edits at 0 and 500 ms are written
    // together at 1200 ms.
    connect(&timer_, &QTimer::timeout, this,
        [this] { platform::startDetached(flush(), QStringLiteral("advent-autosave")); });
    subscription_ = container_.listen(
        adventSetsProvider,
        [this](const auto&, const QList<AdventSet>& sets) {
            stored_ = findSet(sets, setId_);
            refresh();
        },
        true, this);
}

AdventSetEditor::~AdventSetEditor()
{
    close();
}

void AdventSetEditor::refresh()
{
    // Always rebuilt from the stored copy, so an edit is not applied on top of its own earlier
    // result.
    shown_ = stored_;
    if (shown_) {
        for (const AdventEdit& edit : pending_)
            edit.applyTo(*shown_);
    }
    emit changed();
}

void AdventSetEditor::edit(AdventEdit edit)
{
    pending_.append(std::move(edit));
    refresh();
    timer_.start();
}

QCoro::Task<> AdventSetEditor::flush()
{
    timer_.stop();
    if (pending_.isEmpty() || saving_)
        co_return;
    // Set before the write starts, because the write clears it and may end before control returns
    // here.
    saving_ = true;
    const std::optional<AppUser> staff = container_.read(currentAppUserProvider);
    const std::optional<QString> savedBy = staff ? std::optional<QString>(staff->name) : std::nullopt;
    QCoro::Task<> writing = write(QPointer(this), container_, setId_, pending_, savedBy);
    co_await std::move(writing);
}

QCoro::Task<> AdventSetEditor::saveAll()
{
    QPointer self(this);
    timer_.stop();
    // Checked again after each wait, since another write may have started by then or the editor
    // may have gone.
    while (self && self->saving_) {
        if (!co_await qCoro(self.data(), &AdventSetEditor::writeEnded, kSaveWait))
            throw Error(kSaveFailedPrefix + QStringLiteral("the save under way did not finish."));
    }
    if (!self || self->pending_.isEmpty())
        co_return;
    QCoro::Task<> flushing = self->flush();
    co_await std::move(flushing);
    // A failed save is caught inside write and does not reach this point as an exception; the
    // edits left in the list show it.
    if (self && !self->pending_.isEmpty())
        throw Error(kSaveFailedPrefix + self->lastFailure_);
}

void AdventSetEditor::close()
{
    timer_.stop();
    if (pending_.isEmpty())
        return;
    // Every edit gives the same set when applied again, so those of a write still
    // under way go again with the rest.
    const std::optional<AppUser> staff = container_.read(currentAppUserProvider);
    const std::optional<QString> savedBy = staff ? std::optional<QString>(staff->name) : std::nullopt;
    // The null editor pointer keeps the write from touching this object, which may be in its
    // destructor. The container is held by reference and must outlive the write.
    platform::startDetached(write(QPointer<AdventSetEditor>(), container_, setId_, pending_, savedBy),
        QStringLiteral("advent-close-save"));
}

// Writes the edits on the set as stored; those written leave the pending list, and a
// failure keeps them and is reported (to the log once the editor has gone).
QCoro::Task<> AdventSetEditor::write(QPointer<AdventSetEditor> self, state::ProviderContainer& container,
    QString setId, QList<AdventEdit> edits, std::optional<QString> savedBy)
{
    const std::function<void(AdventSet&)> apply = [edits](AdventSet& set) {
        for (const AdventEdit& edit : edits)
            edit.applyTo(set);
    };
    QString failure;
    std::optional<AdventSet> written;
    try {
        QCoro::Task<AdventSet> saving = container.notifier(adventSetsProvider).saveEdits(setId, apply, savedBy);
        written = co_await std::move(saving);
    } catch (const std::exception& e) {
        failure = errorMessage(e);
    }
    if (!self) {
        if (!failure.isEmpty())
            platform::CrashLog::breadcrumb(kSaveFailedPrefix + failure);
        co_return;
    }
    self->saving_ = false;
    if (failure.isEmpty()) {
        // New edits are added at the end, so the written ones are at the front: with 3 written and
        // 2 added meanwhile, the first 3 go and 2 stay.
        self->pending_.erase(self->pending_.begin(), self->pending_.begin() + std::min(edits.size(), self->pending_.size()));
        // Shown as written until the live list brings it.
        self->stored_ = written;
        self->refresh();
        if (!self->pending_.isEmpty())
            self->timer_.start();
    } else {
        self->lastFailure_ = failure;
        emit self->saveFailed(kSaveFailedPrefix + failure);
    }
    // A slot run by the signals above may have deleted the editor.
    if (self)
        emit self->writeEnded();
}

} // namespace ravelin
