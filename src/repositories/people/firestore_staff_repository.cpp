/*
 * Keeps time entries, clock guards, roster shifts and absences, each in a collection of its own.
 * Queries narrow by what they can ask of the store, and the rest, such as whether an entry is open
 * or an absence starts too late, is filtered here after the read. Clocking and changes to a day's
 * hours take two steps: a read returns records with their versions, then a commit writes them in
 * one batch that is refused if a version has moved on. Absence edits instead compare the stored
 * content with what was shown, and try again when only the version changed. Roster shifts are
 * written without version checks.
 */
#include "repositories/people/firestore_staff_repository.h"

#include "models/stored_fields.h"
#include "platform/document_store/write_batch.h"
#include "repositories/changed_fields.h"
#include "platform/error.h"
#include "utils/calendar_days.h"

namespace ravelin {

namespace {

using platform::Query;

// Day bounds of the queries are made here so that they share one text form. dayEntriesQuery
// matches by equality, so the stored dates must have exactly this form to be found.
QString dayBound(const QDateTime& moment) { return stored::isoText(CalendarDays::dayOf(moment)); }

repository::ReadableList<TimeEntry> openOnly(repository::ReadableList<TimeEntry> list)
{
    list.records.removeIf([](const TimeEntry& entry) { return !entry.isOpen(); });
    return list;
}

// Leaves out the absences that start after the range's last day.
std::function<repository::ReadableList<Absence>(repository::ReadableList<Absence>)> startingBy(const QDateTime& to)
{
    // The last day is captured by value, because a watch goes on using the filter after the
    // caller's `to` is gone. Only dates are compared: with a last day of 13 April, an absence
    // starting at 18:00 that day stays and one starting on 14 April is left out.
    return [last = to.date()](repository::ReadableList<Absence> list) {
        list.records.removeIf([&](const Absence& absence) { return absence.startDate.date() > last; });
        return list;
    };
}

// Keeps the raw data beside the parsed entry, because commitDayHours writes that data back for
// entries it leaves unchanged.
StoredTimeEntry storedEntryOf(const platform::DocumentSnapshot& document)
{
    return {TimeEntry::fromMap(document.data), document.data, document.updateTime};
}

// A write made only while its document has the version read. A document this device
// is still writing has no version to give, so its write is refused as one made since.
void requireVersion(platform::WriteBatch& batch, const QString& updateTime, const QString& path)
{
    // This throws while the batch is still being built, so the commit is never reached and none of
    // the batch's writes happen. The check binds to the write added last, so callers must call
    // this directly after adding the write it is meant for.
    if (updateTime.isEmpty())
        throw platform::WritePreconditionError(
            QStringLiteral("The document %1 is still being written on this device, so it was not written again").arg(path),
            platform::WritePreconditionError::Reason::Changed);
    batch.requireUpdateTime(updateTime);
}

// Reads and writes again at most this many times while another device keeps writing an
// absence without changing it.
constexpr int kAbsenceTries = 5;

// The absence as its stored form reads back, so that a record made on this device
// compares with one read from the store.
Absence asStored(const Absence& absence) { return Absence::fromMap(absence.toMap()); }

const QString kAbsenceChanged = QStringLiteral(
    "Another device changed this absence meanwhile. It now shows as saved there; nothing of yours was saved.");

// Fixed dates for the queries reported for the index check.
const QDateTime kSampleDay(QDate(2025, 4, 7), QTime(0, 0));

} // namespace

Query FirestoreStaffRepository::timeEntriesQuery(const QDateTime& from, const QDateTime& to) const
{
    return Query(collection(kTimeEntries))
        .where(TimeEntry::kDate, Query::Op::GreaterOrEqual, dayBound(from))
        .where(TimeEntry::kDate, Query::Op::LessOrEqual, dayBound(to));
}

// Matches clocked entries of all people and dates, closed ones included, since being open is not
// part of the query. watchOpenEntries therefore passes the result through openOnly.
Query FirestoreStaffRepository::openEntriesQuery() const
{
    return Query(collection(kTimeEntries))
        .where(TimeEntry::kSource, Query::Op::Equal, stored::enumName(TimeEntrySource::clockIn, kTimeEntrySourceNames));
}

// Looks back kOpenEntryDays from `now`, so an entry left open for longer is not found. Closed
// entries match too, and the reader has to pick out the open one.
Query FirestoreStaffRepository::openEntryQuery(const QString& employeeId, const QDateTime& now) const
{
    return Query(collection(kTimeEntries))
        .where(TimeEntry::kEmployeeId, Query::Op::Equal, employeeId)
        .where(TimeEntry::kDate, Query::Op::GreaterOrEqual, dayBound(CalendarDays::addDays(now, -kOpenEntryDays)));
}

Query FirestoreStaffRepository::dayEntriesQuery(const QString& employeeId, const QDateTime& day) const
{
    return Query(collection(kTimeEntries))
        .where(TimeEntry::kEmployeeId, Query::Op::Equal, employeeId)
        .where(TimeEntry::kDate, Query::Op::Equal, dayBound(day));
}

Query FirestoreStaffRepository::rosterQuery(const QDateTime& from, const QDateTime& to) const
{
    return Query(collection(kRosterShifts))
        .where(RosterShift::kDate, Query::Op::GreaterOrEqual, dayBound(from))
        .where(RosterShift::kDate, Query::Op::LessOrEqual, dayBound(to));
}

// An absence touches a range when it ends on or after the first day and starts on or before the
// last. Only the first half is asked here; startingBy tests the second. For 7 to 13 April, an
// absence of 1 to 8 April passes both, while one of 14 to 20 April passes this query and is then
// dropped.
Query FirestoreStaffRepository::absencesQuery(const QDateTime& from) const
{
    return Query(collection(kAbsences)).where(Absence::kEndDate, Query::Op::GreaterOrEqual, dayBound(from));
}

QList<RepositoryQuery> FirestoreStaffRepository::queries() const
{
    // 7 April 2025 is a Monday, so six days later is Sunday 13 April, and with both ends included
    // the range covers a full week.
    const QDateTime sunday = CalendarDays::addDays(kSampleDay, 6);
    return {{QStringLiteral("time entries of a range of days"), timeEntriesQuery(kSampleDay, sunday)},
        {QStringLiteral("clocked time entries"), openEntriesQuery()},
        {QStringLiteral("a person's recent time entries"), openEntryQuery(QStringLiteral("e1"), kSampleDay)},
        {QStringLiteral("a person's time entries of a day"), dayEntriesQuery(QStringLiteral("e1"), kSampleDay)},
        {QStringLiteral("shifts of a range of days"), rosterQuery(kSampleDay, sunday)},
        {QStringLiteral("absences ending on or after a day"), absencesQuery(kSampleDay)}};
}

QCoro::Task<repository::ReadableList<TimeEntry>> FirestoreStaffRepository::getTimeEntries(QDateTime from, QDateTime to) const
{
    co_return co_await repository::readReadable<TimeEntry>(storeHandle(), timeEntriesQuery(from, to));
}

platform::ListenerRegistration FirestoreStaffRepository::watchTimeEntries(const QDateTime& from, const QDateTime& to,
    std::function<void(repository::ReadableList<TimeEntry>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<TimeEntry>(store(), timeEntriesQuery(from, to), std::move(onList), std::move(onError));
}

// Replaces whatever is stored under the id, with no version check, unlike the commit methods
// below.
QCoro::Task<> FirestoreStaffRepository::saveTimeEntry(TimeEntry entry) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kTimeEntries, entry.id), entry.toMap());
}

QCoro::Task<> FirestoreStaffRepository::deleteTimeEntry(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kTimeEntries, id));
}

platform::ListenerRegistration FirestoreStaffRepository::watchOpenEntries(
    std::function<void(repository::ReadableList<TimeEntry>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<TimeEntry>(
        store(), openEntriesQuery(),
        [onList = std::move(onList)](repository::ReadableList<TimeEntry> list) { onList(openOnly(std::move(list))); },
        std::move(onError));
}

QCoro::Task<std::optional<TimeEntry>> FirestoreStaffRepository::openEntryFor(QString employeeId, QDateTime now) const
{
    // The version found with the entry is dropped here. A caller who means to close the entry
    // needs readOpenEntryFor, because commitClockOut asks for that version.
    const std::optional<StoredTimeEntry> found = co_await readOpenEntryFor(std::move(employeeId), std::move(now));
    co_return found ? std::optional<TimeEntry>(found->entry) : std::nullopt;
}

QCoro::Task<std::optional<StoredTimeEntry>> FirestoreStaffRepository::readTimeEntry(QString id) const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(document(kTimeEntries, id));
    if (!snapshot.exists)
        co_return std::nullopt;
    co_return storedEntryOf(snapshot);
}

QCoro::Task<std::optional<StoredTimeEntry>> FirestoreStaffRepository::readOpenEntryFor(QString employeeId, QDateTime now) const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::QuerySnapshot snapshot = co_await documents->get(openEntryQuery(employeeId, now));
    // The first open entry in the order of the result is taken; if a person had two, the other
    // would be passed over.
    for (const platform::DocumentSnapshot& document : snapshot.documents) {
        StoredTimeEntry found = storedEntryOf(document);
        if (found.entry.isOpen())
            co_return found;
    }
    co_return std::nullopt;
}

QCoro::Task<StoredClockGuard> FirestoreStaffRepository::readClockGuard(QString employeeId) const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::DocumentSnapshot snapshot = co_await documents->get(document(kClockGuards, employeeId));
    StoredClockGuard read;
    read.exists = snapshot.exists;
    // Without a document the guard still names the person and no open entry. `exists` stays false,
    // which later makes commitClockIn create the guard instead of replacing it.
    read.guard = snapshot.exists ? ClockGuard::fromMap(snapshot.data) : ClockGuard{employeeId, std::nullopt, {}};
    // The id asked for decides whose guard this is, whatever the stored map says.
    read.guard.employeeId = employeeId;
    read.updateTime = snapshot.updateTime;
    co_return read;
}

QCoro::Task<QList<StoredTimeEntry>> FirestoreStaffRepository::readDayEntries(QString employeeId, QDateTime day) const
{
    const std::shared_ptr<platform::DocumentStore> documents = storeHandle();
    const platform::QuerySnapshot snapshot = co_await documents->get(dayEntriesQuery(employeeId, day));
    QList<StoredTimeEntry> entries;
    entries.reserve(snapshot.documents.size());
    for (const platform::DocumentSnapshot& document : snapshot.documents)
        entries.append(storedEntryOf(document));
    co_return entries;
}

// Writes the new entry and the person's guard naming it, both or neither. The guard is the one
// document that all clock-ins of a person share: when two devices start from the same guard
// version, the first commit changes it and the second is refused, entry included. Whether the
// guard already names an open entry is not looked at here, so the caller has to check that after
// readClockGuard.
QCoro::Task<> FirestoreStaffRepository::commitClockIn(TimeEntry opened, StoredClockGuard guard) const
{
    platform::WriteBatch batch;
    batch.set(document(kTimeEntries, opened.id), opened.toMap());
    const QString guardPath = document(kClockGuards, opened.employeeId);
    const ClockGuard naming{opened.employeeId, opened.id, opened.lastUpdated};
    if (guard.exists) {
        batch.set(guardPath, naming.toMap());
        requireVersion(batch, guard.updateTime, guardPath);
    } else {
        // For a person without a guard, create takes the place of the version check: it is refused
        // if another device has made the guard since the read.
        batch.create(guardPath, naming.toMap());
    }
    const auto documents = storeForWrite();
    co_await documents->commit(std::move(batch));
}

// The entry's own version is required in any case, so a clock-out never overwrites a change made
// to the entry since it was read. The guard is optional, and without one the entry is written
// alone.
QCoro::Task<> FirestoreStaffRepository::commitClockOut(
    TimeEntry closed, QString entryUpdateTime, std::optional<StoredClockGuard> guard) const
{
    platform::WriteBatch batch;
    const QString entryPath = document(kTimeEntries, closed.id);
    batch.set(entryPath, closed.toMap());
    requireVersion(batch, entryUpdateTime, entryPath);
    // The guard is cleared only while it names the entry being closed. If entry A is closed while
    // the guard names a later entry B, clearing it would lose the note that B is open.
    if (guard && guard->exists && guard->guard.openEntryId == closed.id) {
        const QString guardPath = document(kClockGuards, closed.employeeId);
        batch.set(guardPath, ClockGuard{closed.employeeId, std::nullopt, closed.lastUpdated}.toMap());
        requireVersion(batch, guard->updateTime, guardPath);
    }
    const auto documents = storeForWrite();
    co_await documents->commit(std::move(batch));
}

// Applies a change to one person's day as a whole: the entry written, the entries deleted and
// those the change relied on but leaves alone. One outdated version among them refuses everything.
QCoro::Task<> FirestoreStaffRepository::commitDayHours(DayHoursWrite write) const
{
    platform::WriteBatch batch;
    if (write.entry) {
        const QString path = document(kTimeEntries, write.entry->id);
        // An empty version stands for a new entry. Using create means that an entry already stored
        // under the id refuses the batch instead of being overwritten.
        if (write.entryUpdateTime.isEmpty()) {
            batch.create(path, write.entry->toMap());
        } else {
            batch.set(path, write.entry->toMap());
            requireVersion(batch, write.entryUpdateTime, path);
        }
    }
    for (const StoredTimeEntry& gone : std::as_const(write.deletions)) {
        const QString path = document(kTimeEntries, gone.entry.id);
        batch.remove(path);
        requireVersion(batch, gone.updateTime, path);
    }
    // These entries are written back only so that their versions can be checked: if one was edited
    // after the read, the hours worked out from it no longer hold and the batch is refused. The
    // data as read is used rather than the entry's own map, so that a field the map leaves out is
    // not lost.
    for (const StoredTimeEntry& kept : std::as_const(write.unchanged)) {
        const QString path = document(kTimeEntries, kept.entry.id);
        batch.set(path, kept.data);
        requireVersion(batch, kept.updateTime, path);
    }
    if (batch.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    co_await documents->commit(std::move(batch));
}

QCoro::Task<repository::ReadableList<RosterShift>> FirestoreStaffRepository::getRosterShifts(QDateTime from, QDateTime to) const
{
    co_return co_await repository::readReadable<RosterShift>(storeHandle(), rosterQuery(from, to));
}

platform::ListenerRegistration FirestoreStaffRepository::watchRosterShifts(const QDateTime& from, const QDateTime& to,
    std::function<void(repository::ReadableList<RosterShift>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    return repository::listenReadable<RosterShift>(store(), rosterQuery(from, to), std::move(onList), std::move(onError));
}

QCoro::Task<> FirestoreStaffRepository::saveRosterShift(RosterShift shift) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kRosterShifts, shift.id), shift.toMap());
}

QCoro::Task<> FirestoreStaffRepository::deleteRosterShift(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kRosterShifts, id));
}

QCoro::Task<> FirestoreStaffRepository::saveRosterShifts(QList<RosterShift> shifts) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(shifts.size());
    // Each builder owns its path and data, so it does not depend on `shifts` when commitBatches
    // calls it, and it adds exactly one write.
    for (const RosterShift& shift : std::as_const(shifts))
        builders.append([path = document(kRosterShifts, shift.id), data = shift.toMap()](
                            platform::WriteBatch& batch) { batch.set(path, data); });
    co_await commitBatches(std::move(builders));
}

QCoro::Task<> FirestoreStaffRepository::deleteRosterShifts(QStringList ids) const
{
    QList<platform::WriteBuilder> builders;
    builders.reserve(ids.size());
    for (const QString& id : std::as_const(ids))
        builders.append([path = document(kRosterShifts, id)](platform::WriteBatch& batch) { batch.remove(path); });
    co_await commitBatches(std::move(builders));
}

QCoro::Task<> FirestoreStaffRepository::replaceRosterShifts(QStringList deletedIds, QList<RosterShift> shifts) const
{
    // Deletions and saves count together, so 300 deletions and 250 shifts make 550 writes. A week
    // over the limit is refused rather than split, because a failure between two batches would
    // leave it half replaced.
    if (deletedIds.size() + shifts.size() > platform::WriteBatch::kMaxWrites)
        throw Error(QStringLiteral("The week holds too many shifts to replace at once (%1 changes; at most %2). "
                                   "Nothing was changed.")
                        .arg(deletedIds.size() + shifts.size())
                        .arg(platform::WriteBatch::kMaxWrites));
    platform::WriteBatch batch;
    // Deletions are added before the saves, so a shift whose id is in both lists ends up stored.
    for (const QString& id : std::as_const(deletedIds))
        batch.remove(document(kRosterShifts, id));
    for (const RosterShift& shift : std::as_const(shifts))
        batch.set(document(kRosterShifts, shift.id), shift.toMap());
    if (batch.isEmpty())
        co_return;
    const auto documents = storeForWrite();
    co_await documents->commit(std::move(batch));
}

QCoro::Task<repository::ReadableList<Absence>> FirestoreStaffRepository::getAbsences(QDateTime from, QDateTime to) const
{
    const auto inRange = startingBy(to);
    co_return inRange(co_await repository::readReadable<Absence>(storeHandle(), absencesQuery(from)));
}

platform::ListenerRegistration FirestoreStaffRepository::watchAbsences(const QDateTime& from, const QDateTime& to,
    std::function<void(repository::ReadableList<Absence>)> onList, platform::DocumentStore::ErrorCallback onError) const
{
    // The last day is fixed when the watch starts, and the same filter then runs on each list
    // delivered.
    return repository::listenReadable<Absence>(
        store(), absencesQuery(from),
        [onList = std::move(onList), inRange = startingBy(to)](
            repository::ReadableList<Absence> list) { onList(inRange(std::move(list))); },
        std::move(onError));
}

QCoro::Task<> FirestoreStaffRepository::saveAbsence(Absence absence) const
{
    const auto documents = storeForWrite();
    co_await documents->set(document(kAbsences, absence.id), absence.toMap());
}

QCoro::Task<> FirestoreStaffRepository::deleteAbsence(QString id) const
{
    const auto documents = storeForWrite();
    co_await documents->remove(document(kAbsences, id));
}

QCoro::Task<> FirestoreStaffRepository::updateAbsence(Absence before, Absence after) const
{
    co_await commitWhileAsShown(std::move(before), std::move(after));
}

QCoro::Task<> FirestoreStaffRepository::deleteAbsenceAsRead(Absence before) const
{
    co_await commitWhileAsShown(std::move(before), std::nullopt);
}

// Updates the absence to `wanted`, or deletes it when there is none, as long as its stored content
// equals `shown`. The content decides whether there is a real conflict; the version only covers
// the time between the read and the commit. After a refused commit the loop reads again: changed
// content ends in AbsenceChangedError, while the same content under a new version is tried once
// more.
QCoro::Task<> FirestoreStaffRepository::commitWhileAsShown(Absence shown, std::optional<Absence> wanted) const
{
    const auto documents = storeForWrite();
    const QString path = document(kAbsences, shown.id);
    const Absence asShown = asStored(shown);
    if (wanted)
        wanted = asStored(*wanted);
    for (int attempt = 1;; ++attempt) {
        const platform::DocumentSnapshot stored = co_await documents->get(path);
        // Deleting an absence that is already gone counts as done, whereas an edit of it has
        // nothing left to change and fails.
        if (!stored.exists && !wanted)
            co_return;
        if (!stored.exists)
            throw AbsenceChangedError(QStringLiteral("Another device deleted this absence meanwhile; nothing was saved."));
        const Absence now = Absence::fromMap(stored.data);
        // Written already: an earlier attempt's answer was lost.
        if (wanted && now == *wanted)
            co_return;
        // This has to come after the check against `wanted`, or a change that was already saved
        // would be reported as someone else's. Say the absence was shown ending on 8 April and is
        // to end on 10 April: a stored 10 April is a success, a stored 9 April a conflict, and a
        // stored 8 April goes on to the write.
        if (now != asShown)
            throw AbsenceChangedError(kAbsenceChanged);
        platform::WriteBatch batch;
        if (wanted) {
            // Sending only the differing fields leaves the rest of the document as stored.
            QVariantMap fields = repository::changedFields(asShown.toMap(), wanted->toMap());
            if (fields.isEmpty())
                co_return;
            batch.update(path, std::move(fields));
        } else {
            batch.remove(path);
        }
        // Ties the write to the document compared above, so a change that arrives after that read
        // refuses the commit.
        batch.requireUpdateTime(stored.updateTime);
        try {
            co_await documents->commit(std::move(batch));
            co_return;
        } catch (const platform::WritePreconditionError&) {
            // Only a refused precondition is tried again; other errors leave the loop at once. The
            // fifth refusal is passed on as it is, so callers can meet WritePreconditionError as
            // well as AbsenceChangedError.
            if (attempt >= kAbsenceTries)
                throw;
        }
    }
}

} // namespace ravelin
