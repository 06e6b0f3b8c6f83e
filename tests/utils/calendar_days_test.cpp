/*
 * Pins the calendar arithmetic to the local wall clock: days, months, Mondays and business days
 * are steps on the calendar, not spans of 24 hours. The expected date-times come from the local()
 * helper, so both sides of a comparison share the zone the tests run in. The clock-change cases
 * differ from plain hour counting only where that zone changes its clocks on those dates.
 */
#include "utils/calendar_days.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {
QDateTime local(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::LocalTime);
}
} // namespace

TEST(CalendarDays, DayOfAndAddDays)
{
    EXPECT_EQ(CalendarDays::dayOf(local(2026, 3, 1, 23, 59, 59, 999)), local(2026, 3, 1));
    // The date is taken as written, without conversion to local time: in London this moment is
    // already 00:30 on 1 July.
    EXPECT_EQ(CalendarDays::dayOf(QDateTime(QDate(2026, 6, 30), QTime(23, 30), Qt::UTC)), local(2026, 6, 30));
    // The seconds are kept but the 250 ms are dropped.
    EXPECT_EQ(CalendarDays::addDays(local(2026, 1, 31, 10, 15, 30, 250), 1), local(2026, 2, 1, 10, 15, 30));
    EXPECT_EQ(CalendarDays::addDays(local(2026, 1, 31, 10, 15, 30), -31), local(2025, 12, 31, 10, 15, 30));
    // The clocks go forward on 29 March 2026 in London: the wall-clock time is kept.
    EXPECT_EQ(CalendarDays::addDays(local(2026, 3, 28, 10, 15, 30), 1), local(2026, 3, 29, 10, 15, 30));
    EXPECT_EQ(CalendarDays::addDays(local(2026, 10, 24, 10, 15, 30), 2), local(2026, 10, 26, 10, 15, 30));
}

TEST(CalendarDays, DaysBetweenCountsCalendarDays)
{
    // Ninety minutes across midnight count as one day, while 22 hours within one date count as
    // none.
    EXPECT_EQ(CalendarDays::daysBetween(local(2026, 3, 1, 23), local(2026, 3, 2, 0, 30)), 1);
    EXPECT_EQ(CalendarDays::daysBetween(local(2026, 3, 1, 1), local(2026, 3, 1, 23)), 0);
    EXPECT_EQ(CalendarDays::daysBetween(local(2026, 3, 2), local(2026, 3, 1)), -1);
    // In London March is an hour short, so whole 24-hour spans would give 30.
    EXPECT_EQ(CalendarDays::daysBetween(local(2026, 3, 1), local(2026, 4, 1)), 31);
    EXPECT_EQ(CalendarDays::daysBetween(local(2026, 10, 1), local(2026, 11, 1)), 31);
}

TEST(CalendarDays, AddMonthsCarriesDaysTheMonthLacks)
{
    // Days the target month lacks spill into the next one instead of stopping at its end: 31 May
    // less three months is 31 February, which is 3 March after a 28-day February and 2 March in
    // 2024.
    const struct {
        QDateTime from;
        int months;
        QDateTime expected;
    } cases[] = {
        {local(2026, 1, 15), 1, local(2026, 2, 15)},
        {local(2026, 5, 31), -3, local(2026, 3, 3)},
        {local(2024, 5, 31), -3, local(2024, 3, 2)},
        {local(2026, 1, 31), 1, local(2026, 3, 3)},
        {local(2024, 1, 31), 1, local(2024, 3, 2)},
        {local(2024, 2, 29), -12, local(2023, 3, 1)},
        {local(2026, 11, 15, 8, 5, 1, 500), 3, local(2027, 2, 15, 8, 5, 1)},
        {local(2026, 1, 10), -13, local(2024, 12, 10)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarDays::addMonths(c.from, c.months), c.expected) << c.from.toString(Qt::ISODate).toStdString();
}

TEST(CalendarDays, MondayOfAndBusinessDays)
{
    EXPECT_EQ(CalendarDays::mondayOf(local(2026, 12, 14, 15)), local(2026, 12, 14));
    EXPECT_EQ(CalendarDays::mondayOf(local(2026, 12, 20, 15)), local(2026, 12, 14));
    const struct {
        int day; // December 2026: 14 is a Monday
        // From Saturday 19 the weekend counts for nothing, so Monday is the first day and Tuesday
        // 22 the second.
        int expectedDay;
    } cases[] = {{14, 16}, {17, 21}, {18, 22}, {19, 22}, {20, 22}};
    for (const auto& c : cases)
        EXPECT_EQ(CalendarDays::addBusinessDays(local(2026, 12, c.day, 9, 30, 15), 2), local(2026, 12, c.expectedDay, 9, 30, 15))
            << c.day;
}
