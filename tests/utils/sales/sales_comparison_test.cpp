/*
 * Checks the comparison of a period's takings with the same period a year earlier, from choosing
 * the two ranges to the texts shown. A period and today's date give the current range, an
 * alignment shifts it back a year, and buildComparison totals both from one history of pence by
 * date and splits them into buckets. A date missing from the history means nothing was recorded,
 * which is kept apart from a recorded 0.
 */
#include "utils/money_text.h"
#include "utils/sales/sales_comparison.h"
#include "utils/sales/sales_comparison_texts.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QDate on(int y, int m, int d) { return QDate(y, m, d); }

// A history of `pence` on every day of the range.
DailyPence everyDay(QDate from, QDate to, qint64 pence, DailyPence into = {})
{
    // Days outside the range stay absent, and calls can be chained through `into` to leave gaps on
    // purpose.
    for (QDate day = from; day <= to; day = day.addDays(1))
        into.insert(day, pence);
    return into;
}

} // namespace

TEST(SalesComparison, RangesEndTodayAndLastYearKeepsTheirLength)
{
    struct Case {
        const char* name;
        SalesPeriod period;
        QDate today;
        DayRange current;
    };
    // Month ends roll over and are not clamped: 31 May less 3 months is 31 February, which becomes
    // 3 March. QDate::addMonths would give 28 February and so a start of 1 March.
    const Case cases[] = {
        {"3 months on 15 May start the day after 15 February", SalesPeriod::months3, on(2025, 5, 15),
            {on(2025, 2, 16), on(2025, 5, 15)}},
        {"31 May less 3 months rolls on to 3 March, so the range starts on the 4th", SalesPeriod::months3,
            on(2025, 5, 31), {on(2025, 3, 4), on(2025, 5, 31)}},
        {"a week from its Monday", SalesPeriod::week, on(2025, 5, 15), {on(2025, 5, 12), on(2025, 5, 15)}},
        {"on a Monday the week is one day", SalesPeriod::week, on(2025, 5, 12), {on(2025, 5, 12), on(2025, 5, 12)}},
        {"the quarter from 1 April", SalesPeriod::quarter, on(2025, 5, 15), {on(2025, 4, 1), on(2025, 5, 15)}},
        {"on 1 January the quarter is one day", SalesPeriod::quarter, on(2025, 1, 1), {on(2025, 1, 1), on(2025, 1, 1)}},
        {"12 months", SalesPeriod::months12, on(2025, 5, 15), {on(2024, 5, 16), on(2025, 5, 15)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(currentRange(c.period, c.today), c.current) << c.name;
    }

    // By weekday 364 days back, so a Friday meets a Friday; by date 12 months back.
    const DayRange august{on(2025, 8, 1), on(2025, 8, 15)};
    // 364 days are exactly 52 weeks, which is why 1 August 2025 meets 2 August 2024.
    EXPECT_EQ(priorYearRange(august, YearAlignment::sameWeekdays), (DayRange{on(2024, 8, 2), on(2024, 8, 16)}));
    EXPECT_EQ(on(2024, 8, 2).dayOfWeek(), on(2025, 8, 1).dayOfWeek());
    EXPECT_EQ(priorYearRange(august, YearAlignment::sameDates), (DayRange{on(2024, 8, 1), on(2024, 8, 15)}));
    // 29 February's month against 29 days from 1 February 2023, ending on 1 March.
    const DayRange leap = currentRange(SalesPeriod::month, on(2024, 2, 29));
    // The end has to follow from the start and the length; moving 29 February back a year with
    // QDate would clamp it to the 28th and lose a day.
    EXPECT_EQ(priorYearRange(leap, YearAlignment::sameDates), (DayRange{on(2023, 2, 1), on(2023, 3, 1)}));
    EXPECT_EQ(august.text(), "2025-08-01..2025-08-15");
}

TEST(SalesComparison, DaysAreCountedByCalendarDateAcrossClockChanges)
{
    // 30 March 2025 has 23 hours in London, 26 October 25: each is one day, read once.
    const QMap<QDateTime, double> keyed{{QDateTime(on(2025, 3, 29), QTime(0, 0)), 10.10},
        {QDateTime(on(2025, 3, 30), QTime(0, 0)), 20.20}, {QDateTime(on(2025, 3, 31), QTime(0, 0)), 30.30},
        {QDateTime(on(2025, 4, 1), QTime(0, 0)), 99.99}};
    const DailyPence history = dailyPenceOf(keyed, on(2025, 3, 29), on(2025, 3, 31));
    EXPECT_EQ(history.size(), 3) << "a day after the read is left out";
    // 28 March has no record, so 3 of 4 days are found: 1010 + 2020 + 3030 pence. The four days
    // last only 95 hours, and whole division by 24 would give 3 and make the range look complete.
    const PeriodTotal total = totalFor(history, {on(2025, 3, 28), on(2025, 3, 31)});
    EXPECT_EQ(total.totalPence, 6060);
    EXPECT_EQ(total.recordedDays, 3);
    EXPECT_FALSE(total.isComplete());
    const PeriodTotal autumn = totalFor(everyDay(on(2025, 10, 20), on(2025, 11, 2), 100), {on(2025, 10, 20), on(2025, 11, 2)});
    EXPECT_EQ(autumn.recordedDays, 14);
    EXPECT_TRUE(autumn.isComplete());
}

TEST(SalesComparison, DailyBucketsPairEachDayWithLastYearsAndAMissingRecordIsNotZero)
{
    const QDate today = on(2025, 5, 15);
    DailyPence history = everyDay(on(2025, 5, 1), today, 10000);
    // Last year by weekday runs 2–16 May 2024: the 2nd recorded as £0, the 3rd not at all.
    history = everyDay(on(2024, 5, 4), on(2024, 5, 16), 5000, history);
    history.insert(on(2024, 5, 2), 0);
    const SalesComparison c = buildComparison(YearAlignment::sameWeekdays, history, SalesPeriod::month, today);
    ASSERT_EQ(c.buckets.size(), 15);
    EXPECT_EQ(c.buckets[0], (ComparisonBucket{"1", 10000, 0}));
    EXPECT_EQ(c.buckets[1], (ComparisonBucket{"2", 10000, std::nullopt}));
    EXPECT_EQ(c.buckets[14].label, "15");
    EXPECT_EQ(c.current.totalPence, 150000);
    // The recorded £0 of 2 May counts towards the 14 days, the missing 3 May does not; 4 to 16 May
    // add 13 × 5000 pence.
    EXPECT_EQ(c.prior.recordedDays, 14);
    EXPECT_EQ(c.prior.totalPence, 65000);
    EXPECT_TRUE(c.priorIsPartial());
    EXPECT_EQ(comparisonPartialNote(c), "Last year is only partly recorded, so the comparison covers 14 of 15 days.");
    EXPECT_EQ(comparisonDaysLine(c), "15 days vs the same 15 days last year (£650)");
    // No difference line appears without a figure for last year, whereas a recorded £0 still gets
    // one.
    EXPECT_EQ(comparisonBucketTip(c.buckets[1]), "2\nThis year: £100.00\nLast year: no data");
    EXPECT_EQ(comparisonBucketTip(c.buckets[0]), "1\nThis year: £100.00\nLast year: £0.00\n+£100.00");
    ComparisonBucket fall{"3", 5000, 6200};
    EXPECT_EQ(comparisonBucketTip(fall), "3\nThis year: £50.00\nLast year: £62.00\n-£12.00");
}

TEST(SalesComparison, MonthlyBucketsCompareCalendarMonthsAYearBack)
{
    const QDate today = on(2025, 5, 15);
    DailyPence history = everyDay(on(2024, 5, 16), today, 100);
    history = everyDay(on(2023, 5, 16), on(2023, 5, 31), 50, history);
    const SalesComparison c = buildComparison(YearAlignment::sameWeekdays, history, SalesPeriod::months12, today);
    // The range touches May at both ends, so 12 months make 13 buckets.
    ASSERT_EQ(c.buckets.size(), 13);
    // Monthly buckets do not follow the weekday alignment. Moving 16–31 May 2024 back 364 days
    // would give 18 May to 2 June 2023, with only 14 recorded days and 700 pence instead of 800.
    EXPECT_EQ(c.buckets.first(), (ComparisonBucket{"May", 1600, 800})) << "16–31 May 2024 against 16–31 May 2023";
    EXPECT_EQ(c.buckets[1], (ComparisonBucket{"Jun", 3000, std::nullopt}));
    EXPECT_EQ(c.buckets.last(), (ComparisonBucket{"May", 1500, std::nullopt})) << "1–15 May 2024 not recorded";
    EXPECT_EQ(c.buckets[7].label, "Dec");
    EXPECT_EQ(buildComparison(YearAlignment::sameWeekdays, history, SalesPeriod::months6, on(2025, 5, 31)).buckets.size(), 6)
        << "31 May less 6 months rolls on to 1 December, so the range starts on the 2nd: still six months";
    EXPECT_EQ(currentRange(SalesPeriod::months6, on(2025, 5, 31)).start, on(2024, 12, 2));
}

TEST(SalesComparison, TheChangeNeedsARecordedLastYearAboveZero)
{
    const QDate today = on(2025, 5, 15);
    const DayRange current = currentRange(SalesPeriod::month, today);
    const DayRange prior = priorYearRange(current, YearAlignment::sameWeekdays);
    // Each side holds at most one record: today, and the first day of last year's range. They fall
    // in different buckets, so the change has to come from the two totals: (115000 - 100000) /
    // 100000 = 0.15.
    const auto compare = [&](qint64 now, std::optional<qint64> then) {
        DailyPence history{{today, now}};
        if (then)
            history.insert(prior.start, *then);
        return buildComparison(YearAlignment::sameWeekdays, history, SalesPeriod::month, today);
    };
    const SalesComparison rise = compare(115000, 100000);
    ASSERT_TRUE(rise.change());
    EXPECT_DOUBLE_EQ(*rise.change(), 0.15);
    EXPECT_EQ(comparisonChangeText(rise), "15.0%");
    const SalesComparison fall = compare(85000, 100000);
    EXPECT_LT(*fall.change(), 0);
    EXPECT_EQ(comparisonChangeText(fall), "15.0%") << "the arrow carries the fall, not a minus";
    const SalesComparison nothingLastYear = compare(85000, std::nullopt);
    EXPECT_FALSE(nothingLastYear.change());
    EXPECT_EQ(comparisonNoChangeText(nothingLastYear), "no comparison");
    EXPECT_EQ(comparisonDaysLine(nothingLastYear), "15 days \u00b7 nothing recorded for the same period last year");
    SalesComparison oneDay;
    oneDay.current.range = {QDate(2025, 5, 1), QDate(2025, 5, 1)};
    // The members are range, pence and recorded days, so 4000 reads as £40.
    oneDay.prior = {oneDay.current.range, 4000, 1};
    EXPECT_EQ(comparisonDaysLine(oneDay), "1 day vs the same 1 day last year (£40)");
    EXPECT_TRUE(comparisonPartialNote(nothingLastYear).isEmpty());
    const SalesComparison zeroLastYear = compare(85000, 0);
    // A zero cannot be divided by, so there is no change here either; the dash tells it from the
    // "no comparison" of an absent record.
    EXPECT_FALSE(zeroLastYear.change());
    EXPECT_EQ(comparisonNoChangeText(zeroLastYear), "\u2014");
    // £12,345.50 rounds up at the half, while -£12.49 goes to -£12.
    EXPECT_EQ(money::wholePounds(1234550), "£12,346");
    EXPECT_EQ(money::wholePounds(-1249), "-£12");
}
