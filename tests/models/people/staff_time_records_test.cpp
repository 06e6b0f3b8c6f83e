/*
 * Checks the stored forms of time entries, clock guards, roster shifts and absences, along with
 * the minutes and days worked out from them. The helpers build entries and absences from local
 * times with fixed ids, and each test changes just the fields it is about. Time entries start open
 * and are closed through closedAt, which returns a new entry and leaves the first as it was.
 * Unreadable or missing values mostly take defaults here, while some wrongly typed fields of
 * shifts and absences throw Error.
 */
#include "models/people/absence.h"
#include "models/people/clock_guard.h"
#include "models/people/roster_shift.h"
#include "models/people/time_entry.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QDateTime at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

TimeEntry clockedIn(const QDateTime& clockIn)
{
    TimeEntry entry;
    entry.id = "t1";
    entry.employeeId = "e1";
    // The day is stored as midnight of the clock-in's date, apart from the exact time in
    // clockInAt. Closing relies on this to keep a night shift on its first day.
    entry.date = QDateTime(clockIn.date(), QTime(0, 0));
    entry.source = TimeEntrySource::clockIn;
    entry.clockInAt = clockIn;
    entry.recordedByName = "Ann";
    entry.lastUpdated = clockIn;
    return entry;
}

Absence absenceOf(const QDate& start, const QDate& end)
{
    Absence absence;
    absence.id = "a1";
    absence.employeeId = "e1";
    absence.startDate = QDateTime(start, QTime(0, 0));
    absence.endDate = QDateTime(end, QTime(0, 0));
    // A fixed figure that does not follow from the two dates, since the days taken are stored
    // separately from the calendar days of the range.
    absence.days = 3;
    absence.lastUpdated = at(2025, 6, 2, 9);
    return absence;
}

TEST(TimeEntryRecord, StoredFormsReadBackWithTheirDefaults)
{
    // From 9:00:30 to 17:05:00 is 484 whole minutes. The original 480 set next is a separate
    // figure and must survive beside it.
    TimeEntry full = clockedIn(at(2025, 4, 7, 9, 0, 30)).closedAt(at(2025, 4, 7, 17, 5), std::nullopt);
    full.originalMinutes = 480;
    full.note = "Stocktake";
    EXPECT_EQ(TimeEntry::fromMap(full.toMap()), full);
    EXPECT_EQ(full.toMap().value("date").toString(), "2025-04-07T00:00:00.000");

    // An open entry writes its clock-out as an explicit null and reads back open.
    const TimeEntry open = clockedIn(at(2025, 4, 7, 9));
    const QVariantMap stored = open.toMap();
    // Asking for a missing key also gives a null value, so the key's presence has to be checked
    // before its null means anything.
    ASSERT_TRUE(stored.contains("clockOutAt"));
    EXPECT_TRUE(stored.value("clockOutAt").isNull());
    EXPECT_TRUE(TimeEntry::fromMap(stored).isOpen());
    EXPECT_FALSE(stored.contains("originalMinutes"));

    // Without a source it is a manual entry; an unreadable day falls at the epoch.
    const TimeEntry bare = TimeEntry::fromMap({{"id", 7}, {"date", "not a day"}, {"minutes", 59.9}, {"source", "robot"},
        {"clockInAt", 12}, {"clockOutAt", "later"}});
    // A numeric id is turned into text rather than refused.
    EXPECT_EQ(bare.id, "7");
    // A source that matches no known value is treated like a missing one.
    EXPECT_EQ(bare.source, TimeEntrySource::manual);
    EXPECT_EQ(bare.minutes, 59);
    EXPECT_EQ(bare.date, at(1970, 1, 1));
    EXPECT_EQ(bare.lastUpdated, at(1970, 1, 1));
    // A clock time of the wrong type or form is left unset and does not throw, so the entry has no
    // times and is not open.
    EXPECT_FALSE(bare.clockInAt);
    EXPECT_FALSE(bare.clockOutAt);
    EXPECT_FALSE(bare.isOpen());
}

TEST(TimeEntryRecord, ClosingCountsWholeMinutesOnTheDayItWasOpened)
{
    struct Row {
        const char* name;
        QDateTime in;
        QDateTime out;
        int minutes;
    };
    const Row rows[] = {
        {"seconds are cut off", at(2025, 4, 7, 9, 0, 30), at(2025, 4, 7, 9, 59, 59), 59},
        {"past midnight stays on the first day", at(2025, 4, 7, 21, 50), at(2025, 4, 8, 0, 20), 150},
        {"closed before its clock-in", at(2025, 4, 7, 10), at(2025, 4, 7, 9), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimeEntry open = clockedIn(row.in);
        EXPECT_EQ(open.minutes, 0);
        // While the entry is open, its own minutes stay 0 and the time worked is measured up to
        // the moment passed in. From 21:50 to 0:20 gives 150, and a moment before the clock-in
        // gives 0, not a negative count.
        EXPECT_EQ(open.minutesAsOf(row.out), row.minutes);
        const TimeEntry closed = open.closedAt(row.out, std::nullopt);
        EXPECT_EQ(closed.minutes, row.minutes);
        EXPECT_EQ(closed.date, QDateTime(row.in.date(), QTime(0, 0)));
        EXPECT_EQ(closed.clockOutAt, row.out);
        EXPECT_EQ(closed.lastUpdated, row.out);
        EXPECT_EQ(closed.recordedByName, "Ann") << "no recorder keeps the entry's own";
        // Once closed, the moment passed in no longer matters: asking three days later gives the
        // minutes fixed at closing.
        EXPECT_EQ(closed.minutesAsOf(row.out.addDays(3)), row.minutes);
    }
    EXPECT_EQ(clockedIn(at(2025, 4, 7, 9)).closedAt(at(2025, 4, 7, 10), QString("Bea")).recordedByName, "Bea");
    // Closing measures afresh from the clock-in and overwrites the minutes already there, so the
    // 90 do not survive.
    TimeEntry manual;
    manual.minutes = 90;
    EXPECT_EQ(manual.closedAt(at(2025, 4, 7, 10), std::nullopt).minutes, 0) << "no clock-in measures nothing";
}

TEST(ClockGuardRecord, NamesTheOpenEntryOrNone)
{
    const ClockGuard on{"e1", QString("t1"), at(2025, 4, 7, 9)};
    EXPECT_EQ(ClockGuard::fromMap(on.toMap()), on);
    const ClockGuard off{"e1", std::nullopt, at(2025, 4, 7, 17)};
    // A guard with no open entry keeps its employee and time, so being clocked out is itself a
    // stored record.
    EXPECT_TRUE(off.toMap().value("openEntryId").isNull());
    EXPECT_EQ(ClockGuard::fromMap(off.toMap()), off);
}

TEST(RosterShiftRecord, ReadsWithDefaultsAndRefusesMinutesThatAreNoNumbers)
{
    RosterShift shift{"s1", "e1", at(2025, 4, 12), 1200, 1500, 30, QString("Late bar"), at(2025, 4, 1, 8)};
    EXPECT_EQ(RosterShift::fromMap(shift.toMap()), shift);
    // 1500 - 1200 - 30 = 270. The end lies beyond the 1440 minutes of a day, which lets a shift
    // running past midnight keep its end above its start.
    EXPECT_EQ(shift.plannedMinutes(), 270);
    shift.note.reset();
    EXPECT_FALSE(shift.toMap().contains("note"));

    const RosterShift bare = RosterShift::fromMap({{"id", "s2"}, {"startMinute", 540.7}, {"endMinute", 1020}});
    EXPECT_EQ(bare.breakMinutes, 0);
    EXPECT_EQ(bare.startMinute, 540);
    EXPECT_EQ(bare.date, at(1970, 1, 1));
    // The raw difference is -60, and planned minutes stop at 0.
    EXPECT_EQ((RosterShift{.startMinute = 600, .endMinute = 540}.plannedMinutes()), 0);

    // A missing date or break takes a default, but a value present with the wrong type is refused.
    EXPECT_THROW(RosterShift::fromMap({{"startMinute", "09:00"}}), Error);
    EXPECT_THROW(RosterShift::fromMap({{"note", 5}}), Error);
}

TEST(AbsenceRecord, StoredFormsReadBackWithTheirDefaults)
{
    Absence full = absenceOf(QDate(2025, 7, 4), QDate(2025, 7, 9));
    full.type = AbsenceType::otherLeave;
    full.hours = 22.5;
    full.status = AbsenceStatus::requested;
    full.note = "Wedding";
    full.recordedByName = "Ann";
    EXPECT_EQ(Absence::fromMap(full.toMap()), full);

    const Absence bare = Absence::fromMap({{"id", "a2"}, {"startDate", "2025-07-04T00:00:00.000"}, {"type", "Holiday"}});
    EXPECT_EQ(bare.type, AbsenceType::holiday);
    EXPECT_EQ(bare.status, AbsenceStatus::approved);
    // Without an end date the absence is a single day, so the end takes the start and the calendar
    // count is 1, although the stored days stay 0.
    EXPECT_EQ(bare.endDate, bare.startDate);
    EXPECT_EQ(bare.calendarDays(), 1);
    EXPECT_EQ(bare.days, 0);
    EXPECT_FALSE(bare.hours);
    EXPECT_TRUE(bare.lastUpdated.isValid());

    EXPECT_THROW(Absence::fromMap({{"days", "two"}}), Error);
    EXPECT_THROW(Absence::fromMap({{"recordedByName", 3}}), Error);
    // A UUID has 36 characters when written with hyphens and without braces.
    EXPECT_EQ(Absence::newId().size(), 36);
    EXPECT_NE(Absence::newId(), Absence::newId());
}

TEST(AbsenceRecord, DaysAreCalendarDaysWhateverTheClocksDo)
{
    // Friday 24 October to Wednesday 29 October 2025: the clocks go back on the Sunday.
    const Absence autumn = absenceOf(QDate(2025, 10, 24), QDate(2025, 10, 29));
    // Both ends count: five days from the 24th to the 29th, plus one.
    EXPECT_EQ(autumn.calendarDays(), 6);
    // Only the date matters at either end, so a late time on the first day and midnight on the
    // last are both covered.
    EXPECT_TRUE(autumn.covers(at(2025, 10, 24, 23, 59)));
    EXPECT_TRUE(autumn.covers(at(2025, 10, 29, 0, 0)));
    EXPECT_FALSE(autumn.covers(at(2025, 10, 30)));
    EXPECT_FALSE(autumn.covers(at(2025, 10, 23, 23, 59)));
    // A reversed range is not cut off at 0: five days back plus one is -4. Callers that divide by
    // this count must deal with zero and negative results themselves.
    EXPECT_EQ(absenceOf(QDate(2025, 7, 9), QDate(2025, 7, 4)).calendarDays(), -4);

    struct Row {
        const char* name;
        QDate start;
        QDate end;
        double share;
    };
    // The period is April 2025.
    const Row rows[] = {
        {"the last 4 of 10 days inside", QDate(2025, 3, 26), QDate(2025, 4, 4), 0.4},
        {"wholly inside", QDate(2025, 4, 10), QDate(2025, 4, 12), 1},
        {"ends the day before", QDate(2025, 3, 25), QDate(2025, 3, 31), 0},
        {"starts the day after", QDate(2025, 5, 1), QDate(2025, 5, 2), 0},
        {"ends before it starts", QDate(2025, 4, 12), QDate(2025, 4, 10), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The share is the days inside the period over the calendar days of the absence, with both
        // period ends included: 1 to 4 April is 4 of 10. The reversed row has a count of -1 and
        // must still give 0.
        EXPECT_DOUBLE_EQ(absenceOf(row.start, row.end).fractionInPeriod(at(2025, 4, 1), at(2025, 4, 30)), row.share);
    }

    Absence holiday = absenceOf(QDate(2025, 7, 4), QDate(2025, 7, 4));
    EXPECT_TRUE(holiday.deductsEntitlement());
    holiday.status = AbsenceStatus::requested;
    EXPECT_FALSE(holiday.deductsEntitlement());
    // Approval is put back before the type changes, so the next refusal is due to the sickness
    // type alone. Entitlement is deducted when the absence is both a holiday and approved.
    holiday.status = AbsenceStatus::approved;
    holiday.type = AbsenceType::sickness;
    EXPECT_FALSE(holiday.deductsEntitlement());
    EXPECT_EQ(holiday.typeLabel(), "Sickness");
    EXPECT_EQ(holiday.statusLabel(), "Approved");
}

} // namespace
