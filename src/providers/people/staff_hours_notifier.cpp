/*
 * Records clock-ins, clock-outs and hand-entered day hours so that devices working at the same
 * time do not overwrite each other. Each operation reads the stored state, commits against the
 * version read, and on a failed precondition starts again, up to a fixed number of rounds. Any
 * other failure may hide a write that did land, so the store is read back before the error is
 * passed on. The notifier only collects what an operation needs from the container; the work is
 * done by free coroutines that own their arguments.
 */
#include "providers/people/staff_hours_notifier.h"

#include "models/stored_fields.h"
#include "platform/error.h"
#include "platform/ids.h"
#include "providers/accounts/staff_providers.h"
#include "providers/device_providers.h"
#include "providers/operation_journal.h"
#include "providers/people/people_repositories.h"
#include "repositories/people/firestore_staff_repository.h"
#include "services/lost_answer_reads.h"
#include "state/provider_container.h"
#include "utils/calendar_days.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

namespace ravelin {

const state::NotifierProvider<StaffHoursNotifier> staffHoursProvider(QStringLiteral("staffHoursProvider"));

namespace {

// What a clock change works with, taken when it is asked for.
struct StaffClock {
    std::shared_ptr<FirestoreStaffRepository> repository;
    std::function<QDateTime()> now;
    // Waits between the reads that look for a change after its answer was lost.
    LostAnswerPauses pauses;
};

// A person's clock as the store holds it: the guard, and the entry open now (the one
// the guard names, else one opened where no guard was kept).
struct ClockNow {
    StoredClockGuard guard;
    std::optional<StoredTimeEntry> open;
};

Error clockKeptMoving()
{
    return Error(QStringLiteral("Another device kept changing this person's time while it was being recorded. "
                                "Nothing was changed here: try again."));
}

QCoro::Task<ClockNow> readClockNow(std::shared_ptr<FirestoreStaffRepository> repository, QString employeeId, QDateTime now)
{
    ClockNow clock;
    clock.guard = co_await repository->readClockGuard(employeeId);
    // The guard names the open entry directly. When it names none, or one that is gone or already
    // closed, a search for an open entry of the person takes over, so an entry opened without a
    // guard is still found.
    if (const std::optional<QString> named = clock.guard.guard.openEntryId) {
        std::optional<StoredTimeEntry> entry = co_await repository->readTimeEntry(*named);
        if (entry && entry->entry.isOpen()) {
            clock.open = std::move(entry);
            co_return clock;
        }
    }
    clock.open = co_await repository->readOpenEntryFor(std::move(employeeId), std::move(now));
    co_return clock;
}

// Whether a change whose answer may have been lost reached the store, read until it
// shows or the pauses run out.
QCoro::Task<bool> changeLanded(StaffClock clock, QDateTime since, std::function<QCoro::Task<bool>()> read)
{
    auto asked = readAfterLostAnswer(clock.pauses, since, clock.now(), std::move(read));
    co_return co_await asked;
}

QCoro::Task<bool> entryWritten(std::shared_ptr<FirestoreStaffRepository> repository, TimeEntry written)
{
    const std::optional<StoredTimeEntry> stored = co_await repository->readTimeEntry(written.id);
    // The id alone does not prove the write: minutes, the update time and whether the entry is
    // closed must match too. Times are compared in their stored text form, so precision lost in
    // storing cannot make them differ.
    co_return stored && stored->entry.minutes == written.minutes
        && stored::isoText(stored->entry.lastUpdated) == stored::isoText(written.lastUpdated)
        && stored->entry.clockOutAt.has_value() == written.clockOutAt.has_value();
}

QCoro::Task<bool> dayWritten(std::shared_ptr<FirestoreStaffRepository> repository, QString employeeId, QDateTime day,
    std::optional<TimeEntry> written, QStringList deletedIds)
{
    const QList<StoredTimeEntry> entries = co_await repository->readDayEntries(std::move(employeeId), std::move(day));
    // With no entry to look for, the day counts as written once the deleted ids are gone.
    bool found = !written;
    for (const StoredTimeEntry& stored : entries) {
        if (deletedIds.contains(stored.entry.id))
            co_return false;
        if (written && stored.entry.id == written->id)
            found = stored.entry.minutes == written->minutes
                && stored::isoText(stored.entry.lastUpdated) == stored::isoText(written->lastUpdated);
    }
    co_return found;
}

QCoro::Task<TimeEntry> clockInWith(StaffClock clock, QString employeeId, std::optional<QString> recorder)
{
    // Taken once, before the loop: a later round records the moment of the tap, not that of the
    // retry.
    const QDateTime now = clock.now();
    // Made once for this tap, so that after a lost answer it is looked for, never made
    // a second time.
    TimeEntry opened;
    opened.id = platform::uuidV4();
    opened.employeeId = employeeId;
    opened.date = CalendarDays::dayOf(now);
    opened.source = TimeEntrySource::clockIn;
    opened.clockInAt = now;
    opened.recordedByName = std::move(recorder);
    opened.lastUpdated = now;
    for (int attempt = 0; attempt < StaffHoursNotifier::kTries; ++attempt) {
        const ClockNow state = co_await readClockNow(clock.repository, employeeId, now);
        // Already clocked in, here or on another device: the running entry is the answer and
        // nothing is written.
        if (state.open)
            co_return state.open->entry;
        // The failure is carried out of the handler because C++ does not allow co_await inside a
        // catch block, and the check below has to wait for the store.
        std::exception_ptr failure;
        try {
            co_await clock.repository->commitClockIn(opened, state.guard);
            co_return opened;
        } catch (const platform::WritePreconditionError&) {
            // Another device moved this person's clock first: read it again.
            continue;
        } catch (...) {
            failure = std::current_exception();
        }
        std::function<QCoro::Task<bool>()> read = [repository = clock.repository, opened] {
            return entryWritten(repository, opened);
        };
        if (co_await changeLanded(clock, now, std::move(read)))
            co_return opened;
        std::rethrow_exception(failure);
    }
    throw clockKeptMoving();
}

QCoro::Task<std::optional<TimeEntry>> clockOutWith(StaffClock clock, QString employeeId, std::optional<QString> recorder)
{
    const QDateTime now = clock.now();
    // The entry this clock-out was closing when another device changed it first.
    std::optional<QString> closing;
    for (int attempt = 0; attempt < StaffHoursNotifier::kTries; ++attempt) {
        const ClockNow state = co_await readClockNow(clock.repository, employeeId, now);
        // Guards a later round against closing the wrong entry: if the person was clocked out and
        // in again meanwhile, the entry open now is another one and must stay open.
        if (closing && (!state.open || state.open->entry.id != *closing)) {
            // Closed meanwhile on another device: that clock-out stands.
            const std::optional<StoredTimeEntry> closed = co_await clock.repository->readTimeEntry(*closing);
            co_return closed ? std::optional<TimeEntry>(closed->entry) : std::nullopt;
        }
        if (!state.open)
            co_return std::nullopt;
        const TimeEntry closed = state.open->entry.closedAt(now, recorder);
        std::exception_ptr failure;
        try {
            co_await clock.repository->commitClockOut(closed, state.open->updateTime, state.guard);
            co_return closed;
        } catch (const platform::WritePreconditionError&) {
            // Remembered so the next round can tell whether the entry it then finds is still this
            // one.
            closing = closed.id;
            continue;
        } catch (...) {
            failure = std::current_exception();
        }
        std::function<QCoro::Task<bool>()> read = [repository = clock.repository, closed] {
            return entryWritten(repository, closed);
        };
        if (co_await changeLanded(clock, now, std::move(read)))
            co_return closed;
        std::rethrow_exception(failure);
    }
    throw clockKeptMoving();
}

QCoro::Task<> setDayHoursWith(
    StaffClock clock, QDateTime day, QString employeeId, double hours, std::optional<QString> recorder)
{
    // Hours become whole minutes: 7.5 gives 450, and 7.33 gives 439.8, rounded to 440. Infinity
    // and not-a-number become 0, and the clamp keeps the conversion to int defined for huge
    // figures.
    const double rounded = std::round(hours * 60);
    const int minutes = std::isfinite(rounded)
        ? int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())))
        : 0;
    const QDateTime date = CalendarDays::dayOf(day);
    const QDateTime now = clock.now();
    // One id for all rounds, so a repeated attempt does not add a second entry for the day.
    const QString newId = platform::uuidV4();
    for (int attempt = 0; attempt < StaffHoursNotifier::kTries; ++attempt) {
        // The day as the store holds it now, not as a list shown on screen may still
        // hold it (or not yet hold it at all).
        const QList<StoredTimeEntry> entries = co_await clock.repository->readDayEntries(employeeId, date);
        DayHoursWrite write;
        QList<StoredTimeEntry> closed;
        // Entries still open are set apart: they are neither edited nor deleted, and go with the
        // write as unchanged.
        for (const StoredTimeEntry& stored : entries)
            (stored.entry.isOpen() ? write.unchanged : closed).append(stored);
        if (minutes > 0) {
            // The day is folded into its first closed entry. With closed entries of 240 and 180
            // minutes and 8 hours set, the first becomes 480 and the second is deleted.
            const StoredTimeEntry* kept = closed.isEmpty() ? nullptr : &closed.first();
            TimeEntry entry;
            entry.id = kept ? kept->entry.id : newId;
            entry.employeeId = employeeId;
            entry.date = date;
            entry.minutes = minutes;
            if (kept) {
                const TimeEntry& before = kept->entry;
                // Source, clock times and note are carried over, since the entry is written from a
                // fresh object and would lose them.
                entry.source = before.source;
                entry.clockInAt = before.clockInAt;
                entry.clockOutAt = before.clockOutAt;
                entry.note = before.note;
                // Keeps the figure from before the first edit: 240 changed to 480 records 240, and
                // a later change to 450 still says 240. Setting the same minutes again records
                // nothing new.
                entry.originalMinutes =
                    before.originalMinutes ? before.originalMinutes
                                           : (before.minutes != minutes ? std::optional<int>(before.minutes) : std::nullopt);
                write.entryUpdateTime = kept->updateTime;
            }
            entry.recordedByName = recorder;
            entry.lastUpdated = now;
            write.entry = std::move(entry);
            write.deletions = closed.mid(1);
        } else {
            // Zero or negative minutes clear the day's closed entries.
            write.deletions = closed;
        }
        // Clearing a day without closed entries leaves nothing to commit.
        if (!write.entry && write.deletions.isEmpty())
            co_return;
        QStringList deletedIds;
        for (const StoredTimeEntry& gone : std::as_const(write.deletions))
            deletedIds.append(gone.entry.id);
        // Copied before the write is moved into the commit, because the check after a lost answer
        // still needs it.
        const std::optional<TimeEntry> written = write.entry;
        std::exception_ptr failure;
        try {
            co_await clock.repository->commitDayHours(std::move(write));
            co_return;
        } catch (const platform::WritePreconditionError&) {
            // An entry of the day changed on another device (a clock-out, another
            // edit) since it was read: work the day out again.
            continue;
        } catch (...) {
            failure = std::current_exception();
        }
        std::function<QCoro::Task<bool>()> read = [repository = clock.repository, employeeId, date, written, deletedIds] {
            return dayWritten(repository, employeeId, date, written, deletedIds);
        };
        if (co_await changeLanded(clock, now, std::move(read)))
            co_return;
        std::rethrow_exception(failure);
    }
    throw clockKeptMoving();
}

} // namespace

std::monostate StaffHoursNotifier::build(state::Ref& ref)
{
    container_ = &ref.container();
    return {};
}

QCoro::Task<TimeEntry> StaffHoursNotifier::clockIn(QString employeeId, std::optional<QString> recorder)
{
    // The repository, clock and pauses are taken at the tap and moved into the coroutine, which
    // from then on does not use the notifier.
    StaffClock clock{container_->read(staffRepositoryProvider), container_->read(clockProvider),
        container_->read(lostAnswerPausesProvider)};
    return clockInWith(std::move(clock), std::move(employeeId), std::move(recorder));
}

QCoro::Task<std::optional<TimeEntry>> StaffHoursNotifier::clockOut(QString employeeId, std::optional<QString> recorder)
{
    StaffClock clock{container_->read(staffRepositoryProvider), container_->read(clockProvider),
        container_->read(lostAnswerPausesProvider)};
    return clockOutWith(std::move(clock), std::move(employeeId), std::move(recorder));
}

QCoro::Task<> StaffHoursNotifier::setDayHours(QDateTime day, QString employeeId, double hours)
{
    StaffClock clock{container_->read(staffRepositoryProvider), container_->read(clockProvider),
        container_->read(lostAnswerPausesProvider)};
    const std::optional<AppUser> user = container_->read(currentAppUserProvider);
    // With no current user the hours are recorded without a name.
    std::optional<QString> recorder = user ? std::optional<QString>(user->name) : std::nullopt;
    return setDayHoursWith(std::move(clock), std::move(day), std::move(employeeId), hours, std::move(recorder));
}

} // namespace ravelin
