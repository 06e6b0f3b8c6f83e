#pragma once

#include "models/people/absence.h"
#include "models/people/clock_guard.h"
#include "models/people/roster_shift.h"
#include "models/people/time_entry.h"
#include "platform/document_store/document_store.h"
#include "platform/error.h"
#include "repositories/firestore_repository.h"
#include "repositories/record_reads.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ravelin {

// An edit or a removal of an absence refused because another device changed or removed
// it since it was shown; nothing was written.
class AbsenceChangedError : public Error {
public:
    using Error::Error;
};

// A time entry as a one-off read found it, with the data it was read from and the
// document's version, so that a write can refuse to overwrite a change made since.
struct StoredTimeEntry {
    TimeEntry entry;
    QVariantMap data;
    QString updateTime;
};

// An employee's clock guard as read: absent until the person first clocks in.
struct StoredClockGuard {
    bool exists = false;
    ClockGuard guard;
    QString updateTime;
};

// One batch that sets a person's day: the entry that holds the day's hours (none when
// the day is cleared; `entryUpdateTime` empty for a new one), the entries it replaces,
// and the open entries of the day written back as read, so that a clock-out or any
// other change of those entries since the day was read fails the batch.
struct DayHoursWrite {
    std::optional<TimeEntry> entry;
    QString entryUpdateTime;
    QList<StoredTimeEntry> deletions;
    QList<StoredTimeEntry> unchanged;
};

// Worked time, the rota and absences. Days are compared as the ISO text of their local
// midnight, so a range of that text is a range of days. Lists leave out, and name, each
// document that cannot be read.
class FirestoreStaffRepository : public FirestoreRepository {
public:
    static inline const QString kTimeEntries = QStringLiteral("time_entries");
    static inline const QString kRosterShifts = QStringLiteral("roster_shifts");
    static inline const QString kAbsences = QStringLiteral("absences");
    static inline const QString kClockGuards = QStringLiteral("clock_guards");

    // Open entries are looked for this many calendar days back.
    static constexpr int kOpenEntryDays = 30;

    FirestoreStaffRepository(std::shared_ptr<platform::DocumentStore> store, QString storeId)
        : FirestoreRepository(std::move(store), std::move(storeId))
    {
    }

    // The entries dated from the day of `from` to the day of `to`, both included.
    QCoro::Task<repository::ReadableList<TimeEntry>> getTimeEntries(QDateTime from, QDateTime to) const;
    platform::ListenerRegistration watchTimeEntries(const QDateTime& from, const QDateTime& to,
        std::function<void(repository::ReadableList<TimeEntry>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    // Replaces the entry's document whole.
    QCoro::Task<> saveTimeEntry(TimeEntry entry) const;
    QCoro::Task<> deleteTimeEntry(QString id) const;
    // Every open entry of a clock-in, whatever its date.
    platform::ListenerRegistration watchOpenEntries(std::function<void(repository::ReadableList<TimeEntry>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    // The person's first open entry dated within the last 30 days before `now`, or none.
    QCoro::Task<std::optional<TimeEntry>> openEntryFor(QString employeeId, QDateTime now) const;

    // The reads and writes of clocking in and out and of setting a day's hours, each
    // write one batch conditional on what was read.
    QCoro::Task<std::optional<StoredTimeEntry>> readTimeEntry(QString id) const;
    QCoro::Task<std::optional<StoredTimeEntry>> readOpenEntryFor(QString employeeId, QDateTime now) const;
    QCoro::Task<StoredClockGuard> readClockGuard(QString employeeId) const;
    // The person's entries dated on the day, in the store's order.
    QCoro::Task<QList<StoredTimeEntry>> readDayEntries(QString employeeId, QDateTime day) const;
    // The open entry with the guard naming it: the guard created when the person has
    // none, else replaced while it is as read. WritePreconditionError when another
    // device moved the person's clock first.
    QCoro::Task<> commitClockIn(TimeEntry opened, StoredClockGuard guard) const;
    // The closed entry, while it is as read, with the guard cleared while it is as read
    // (when it names the entry). WritePreconditionError when either changed first.
    QCoro::Task<> commitClockOut(TimeEntry closed, QString entryUpdateTime, std::optional<StoredClockGuard> guard) const;
    // WritePreconditionError when an entry read for the day changed first.
    QCoro::Task<> commitDayHours(DayHoursWrite write) const;

    // The shifts dated from the day of `from` to the day of `to`, both included.
    QCoro::Task<repository::ReadableList<RosterShift>> getRosterShifts(QDateTime from, QDateTime to) const;
    platform::ListenerRegistration watchRosterShifts(const QDateTime& from, const QDateTime& to,
        std::function<void(repository::ReadableList<RosterShift>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    QCoro::Task<> saveRosterShift(RosterShift shift) const;
    QCoro::Task<> deleteRosterShift(QString id) const;
    // Batched 500 writes at a time, one batch after another.
    QCoro::Task<> saveRosterShifts(QList<RosterShift> shifts) const;
    QCoro::Task<> deleteRosterShifts(QStringList ids) const;
    // Deletes the ids and writes the shifts in one batch, all or nothing; a week that
    // would take more writes than a batch holds is refused before anything is written.
    QCoro::Task<> replaceRosterShifts(QStringList deletedIds, QList<RosterShift> shifts) const;

    // The absences that overlap the days of `from` to `to`: the store keeps those that
    // end on or after the first day, and those that start after the last are dropped.
    QCoro::Task<repository::ReadableList<Absence>> getAbsences(QDateTime from, QDateTime to) const;
    platform::ListenerRegistration watchAbsences(const QDateTime& from, const QDateTime& to,
        std::function<void(repository::ReadableList<Absence>)> onList,
        platform::DocumentStore::ErrorCallback onError) const;
    QCoro::Task<> saveAbsence(Absence absence) const;
    QCoro::Task<> deleteAbsence(QString id) const;
    // Writes the fields `after` changes from `before`, while the stored absence is still
    // `before` and under the update time it was read with, so that an approval or an edit
    // made on another device meanwhile is never overwritten: then AbsenceChangedError,
    // with the absence read again, and nothing written.
    QCoro::Task<> updateAbsence(Absence before, Absence after) const;
    // Deletes the absence while it is stored as `before` (AbsenceChangedError when another
    // device changed it since); one already gone is left gone.
    QCoro::Task<> deleteAbsenceAsRead(Absence before) const;

    QList<RepositoryQuery> queries() const override;

private:
    // Writes `wanted` over the absence, or deletes it when there is none, while it is
    // stored as `shown`, under the update time read; reads it again when another device
    // wrote it between the read and the write.
    QCoro::Task<> commitWhileAsShown(Absence shown, std::optional<Absence> wanted) const;

    platform::Query timeEntriesQuery(const QDateTime& from, const QDateTime& to) const;
    platform::Query openEntriesQuery() const;
    platform::Query openEntryQuery(const QString& employeeId, const QDateTime& now) const;
    platform::Query dayEntriesQuery(const QString& employeeId, const QDateTime& day) const;
    platform::Query rosterQuery(const QDateTime& from, const QDateTime& to) const;
    platform::Query absencesQuery(const QDateTime& from) const;
};

} // namespace ravelin
