/*
 * Checks the staff repository's time entries, roster shifts and absences on the embedded store and
 * on the fake cloud database. The tests save records through the repository and read them back by
 * date range, with records placed just inside and just outside the ends of the range. One test
 * also follows the live list of open entries, and the last runs a table of absence edits and
 * deletes against a store that may have changed since the absence was shown.
 */
#include "repositories/people/firestore_staff_repository.h"
#include "support/cloud/cloud_test_support.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ravelin;
using ravelin::test::await;

namespace {

enum class StaffBackend { Local, Cloud };

const QString kStaffStoreId = QStringLiteral("kestrel_myshopify_com");

// Midnight in local time, the form in which these tests give the day of an entry, shift or
// absence.
QDateTime staffDay(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0)); }

// A closed one-hour entry for employee e1 with no clock times. Tests that need an open entry
// change the source and set the clock-in themselves.
TimeEntry manualEntry(const QString& id, const QDateTime& date)
{
    TimeEntry entry;
    entry.id = id;
    entry.employeeId = "e1";
    entry.date = date;
    entry.minutes = 60;
    entry.lastUpdated = date;
    return entry;
}

// Sorted because these range checks are about which records come back, not about their order.
// Works for any record type with a string `id`.
template <typename T>
QStringList sortedIds(const QList<T>& records)
{
    QStringList ids;
    for (const T& record : records)
        ids << record.id;
    ids.sort();
    return ids;
}

class StaffRepositories : public ::testing::TestWithParam<StaffBackend> {
protected:
    void SetUp() override
    {
        // Asserted first because both the store file and the fake database live in this directory.
        ASSERT_TRUE(dir.isValid());
        if (GetParam() == StaffBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
        staff = std::make_unique<FirestoreStaffRepository>(
            test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(100)), kStaffStoreId);
    }

    // Declared so that the repository is destroyed before the fake database it may use, and both
    // before the directory.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    std::unique_ptr<FirestoreStaffRepository> staff;
};

TEST_P(StaffRepositories, ARangeOfMomentsReadsTheWholeDaysAtItsEnds)
{
    // Ids are padded to two digits, t06 to t15, so sorting them as text also puts them in day
    // order.
    for (int d = 6; d <= 15; ++d)
        await(staff->saveTimeEntry(manualEntry(QStringLiteral("t%1").arg(d, 2, 10, QChar('0')), staffDay(2025, 8, d))));
    // Wednesday 15:00 to the next Tuesday 09:00.
    const QList<TimeEntry> read =
        await(staff->getTimeEntries(QDateTime(QDate(2025, 8, 6), QTime(15, 0)), QDateTime(QDate(2025, 8, 12), QTime(9, 0)))).records;
    // Entries are dated at midnight, so comparing with the raw start of 15:00 on the 6th would
    // lose t06. The range is widened to whole days: t06 and t12 are in, t13 is out.
    EXPECT_EQ(sortedIds(read), (QStringList{"t06", "t07", "t08", "t09", "t10", "t11", "t12"}));
}

TEST_P(StaffRepositories, AnOpenEntryOverThirtyDaysOldIsListedButNotFound)
{
    // Counted from here, 31 July is 31 days back and 1 August is 30, one on each side of the
    // limit.
    const QDateTime now(QDate(2025, 8, 31), QTime(12, 0));
    TimeEntry forgotten = manualEntry("old", staffDay(2025, 7, 31));
    forgotten.source = TimeEntrySource::clockIn;
    forgotten.minutes = 0;
    forgotten.clockInAt = QDateTime(QDate(2025, 7, 31), QTime(9, 0));
    await(staff->saveTimeEntry(forgotten));
    // The same entry with a clock-out. It must stay out of the live list, which shows that the
    // list goes by whether the entry is open and not by its age.
    TimeEntry closed = forgotten;
    closed.id = "closed";
    closed.clockOutAt = QDateTime(QDate(2025, 7, 31), QTime(17, 0));
    await(staff->saveTimeEntry(closed));

    EXPECT_FALSE(await(staff->openEntryFor("e1", now)));
    // The callbacks write to these two by reference, so they are declared before the registration
    // and outlive it.
    QList<TimeEntry> listed;
    bool delivered = false;
    const platform::ListenerRegistration registration = staff->watchOpenEntries(
        [&](repository::ReadableList<TimeEntry> list) {
            listed = list.records;
            delivered = true;
        },
        [](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    ASSERT_TRUE(test::processUntil([&] { return delivered; }, 10000));
    EXPECT_EQ(listed, QList<TimeEntry>{forgotten});

    // Only the id and the date differ from the forgotten entry; the clock-in is still 31 July.
    // That this one is found shows that the limit goes by the entry's date, not by its clock-in.
    TimeEntry recent = forgotten;
    recent.id = "recent";
    recent.date = staffDay(2025, 8, 1);
    await(staff->saveTimeEntry(recent));
    EXPECT_EQ(await(staff->openEntryFor("e1", now)), recent);
}

TEST_P(StaffRepositories, ShiftsAndAbsencesOfARange)
{
    const auto shiftOn = [](const QString& id, const QDateTime& date) {
        return RosterShift{id, "e1", date, 540, 1020, 30, std::nullopt, date};
    };
    await(staff->saveRosterShifts({shiftOn("s1", staffDay(2025, 8, 3)), shiftOn("s2", staffDay(2025, 8, 4)),
        shiftOn("s3", staffDay(2025, 8, 10)), shiftOn("s4", staffDay(2025, 8, 11))}));
    // Both end days belong to the range: s2 on the 4th and s3 on the 10th are in, s1 on the 3rd
    // and s4 on the 11th are out.
    EXPECT_EQ(sortedIds(await(staff->getRosterShifts(staffDay(2025, 8, 4), staffDay(2025, 8, 10))).records),
        (QStringList{"s2", "s3"}));

    // One batch replaces the week whole; one too large for a batch changes nothing.
    await(staff->replaceRosterShifts({"s2"}, {shiftOn("s5", staffDay(2025, 8, 5))}));
    EXPECT_EQ(sortedIds(await(staff->getRosterShifts(staffDay(2025, 8, 4), staffDay(2025, 8, 10))).records),
        (QStringList{"s3", "s5"}));
    QList<RosterShift> tooMany;
    // 500 new shifts and the one deletion make 501 writes, one more than the 500 that a Firestore
    // batch was built to take.
    for (int i = 0; i < 500; ++i)
        tooMany.append(shiftOn(QStringLiteral("n%1").arg(i), staffDay(2025, 8, 6)));
    EXPECT_THROW(await(staff->replaceRosterShifts({"s3"}, tooMany)), Error);
    // Still s3 and s5. The new shifts fall on the 6th, inside this range, so a partial write would
    // show here, as would the loss of s3.
    EXPECT_EQ(await(staff->getRosterShifts(staffDay(2025, 8, 4), staffDay(2025, 8, 10))).records.size(), 2);

    const auto away = [](const QString& id, const QDateTime& start, const QDateTime& end) {
        Absence absence;
        absence.id = id;
        absence.employeeId = "e1";
        absence.startDate = start;
        absence.endDate = end;
        absence.days = 1;
        absence.lastUpdated = start;
        return absence;
    };
    // Placed around the range of 4 to 10 August: one ends the day before it, one ends on its first
    // day, one lies inside, one starts on its last day, and one starts the day after.
    for (const Absence& absence : {away("before", staffDay(2025, 7, 28), staffDay(2025, 8, 3)),
             away("overlapsStart", staffDay(2025, 7, 30), staffDay(2025, 8, 4)),
             away("inside", staffDay(2025, 8, 6), staffDay(2025, 8, 6)),
             away("overlapsEnd", staffDay(2025, 8, 10), staffDay(2025, 8, 14)),
             away("after", staffDay(2025, 8, 11), staffDay(2025, 8, 12))})
        await(staff->saveAbsence(absence));
    // An absence counts when it starts no later than the last day and ends no earlier than the
    // first, so touching the range by a single day is enough.
    EXPECT_EQ(sortedIds(await(staff->getAbsences(staffDay(2025, 8, 4), staffDay(2025, 8, 10))).records),
        (QStringList{"inside", "overlapsEnd", "overlapsStart"}));
    await(staff->deleteAbsence("inside"));
    // With `inside` gone nothing covers the 6th: `overlapsStart` ended on the 4th and
    // `overlapsEnd` begins on the 10th.
    EXPECT_EQ(await(staff->getAbsences(staffDay(2025, 8, 6), staffDay(2025, 8, 6))).records.size(), 0);
}

// An edit or a delete of an absence as it was shown: written while the store holds it
// so, done already when the store holds the outcome (an answer lost), and refused with
// the store's absence kept when another device changed or deleted it.
TEST_P(StaffRepositories, AnAbsenceIsEditedOrDeletedOnlyAsItWasShown)
{
    Absence shown;
    shown.id = "a1";
    shown.employeeId = "e1";
    shown.startDate = staffDay(2025, 8, 4);
    shown.endDate = staffDay(2025, 8, 5);
    shown.days = 2;
    shown.status = AbsenceStatus::requested;
    shown.lastUpdated = shown.startDate;
    Absence edited = shown;
    edited.days = 1.5;
    // Differs from `shown` in status alone, with the same update time, so the change has to be
    // noticed from the content.
    Absence approvedElsewhere = shown;
    approvedElsewhere.status = AbsenceStatus::approved;

    enum class Write { edit, remove };
    // `stored` is what the store holds when the write arrives, empty for a deleted absence;
    // `after` is what it must hold afterwards. In the refused rows the two are the same.
    const struct {
        const char* name;
        std::optional<Absence> stored;
        Write write;
        bool refused;
        std::optional<Absence> after;
    } cases[] = {
        {"an edit as shown", shown, Write::edit, false, edited},
        {"an edit already written", edited, Write::edit, false, edited},
        {"an edit of one approved elsewhere", approvedElsewhere, Write::edit, true, approvedElsewhere},
        {"an edit of one deleted elsewhere", std::nullopt, Write::edit, true, std::nullopt},
        {"a delete as shown", shown, Write::remove, false, std::nullopt},
        {"a delete of one approved elsewhere", approvedElsewhere, Write::remove, true, approvedElsewhere},
        {"a delete of one gone already", std::nullopt, Write::remove, false, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // All rows share one absence id, so what the previous row left is cleared first. For the
        // first row there is nothing to delete, which is not an error.
        await(staff->deleteAbsence(shown.id));
        if (row.stored)
            await(staff->saveAbsence(*row.stored));
        // Wrapped in a lambda so that the same write can be given to either the throwing or the
        // non-throwing check.
        const auto write = [&] {
            if (row.write == Write::edit)
                await(staff->updateAbsence(shown, edited));
            else
                await(staff->deleteAbsenceAsRead(shown));
        };
        if (row.refused)
            EXPECT_THROW(write(), AbsenceChangedError);
        else
            EXPECT_NO_THROW(write());
        const QList<Absence> now = await(staff->getAbsences(staffDay(2025, 8, 1), staffDay(2025, 8, 31))).records;
        // Stops before `now[0]` is read from an empty list. The August range covers the absence of
        // 4 to 5 August in every variant.
        ASSERT_EQ(now.size(), row.after ? 1 : 0);
        if (row.after) {
            // Days and status are the fields in which the variants differ: 1.5 days marks the
            // edit, approved marks the other device's change.
            EXPECT_EQ(now[0].days, row.after->days);
            EXPECT_EQ(now[0].status, row.after->status);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, StaffRepositories, ::testing::Values(StaffBackend::Local, StaffBackend::Cloud),
    [](const ::testing::TestParamInfo<StaffBackend>& info) {
        return info.param == StaffBackend::Local ? "Local" : "Cloud";
    });

} // namespace
