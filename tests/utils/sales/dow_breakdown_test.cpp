/*
 * Checks the weekday breakdown of daily takings: averages per weekday, the span of days a window
 * covers, the best weekday, the seasonal overlay and the shop and online shares. The helpers build
 * a map of daily sales keyed by local midnight, and the tests pass it to the functions under test
 * together with a first and a last day. Sales go in as pounds and totals come out as pence. A day
 * missing from the map still counts as a calendar day, which is how one of the closed days is
 * made.
 */
#include "utils/sales/dow_breakdown.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

QDateTime dowDay(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// Amounts are pounds. The other channels keep their defaults, so a test that needs one, such as
// unknown, sets it by hand.
DailyChannelSales shopAndOnline(double shop, double online)
{
    DailyChannelSales day;
    day.posSale = shop;
    day.online = online;
    return day;
}

// Every day of the range with the same shop and online takings.
ChannelDays dowEveryDay(QDate from, QDate to, double shop, double online, ChannelDays into = {})
{
    // Stepping by QDate keeps each key at local midnight even where a clock change makes a day 23
    // or 25 hours long. An entry already in `into` for the same day is replaced.
    for (QDate day = from; day <= to; day = day.addDays(1))
        into.insert(QDateTime(day, QTime(0, 0)), shopAndOnline(shop, online));
    return into;
}

} // namespace

TEST(DowBreakdown, EachWeekdayIsAveragedOverItsOwnCalendarDaysClosedDaysIncluded)
{
    // 90 days ending Sunday 29 June 2025: from Tuesday 1 April, so 12 Mondays and 13 of
    // every other weekday.
    const QDate from(2025, 4, 1);
    const QDate to(2025, 6, 29);
    ASSERT_EQ(to.dayOfWeek(), 7);
    ChannelDays history = dowEveryDay(from, to, 100, 10);
    // Two Mondays closed: one without an entry, one recorded as 0.
    history.remove(dowDay(2025, 4, 7));
    history.insert(dowDay(2025, 4, 14), DailyChannelSales{});
    // A Tuesday that sold online only, and a Wednesday of unknown channel only.
    history.insert(dowDay(2025, 4, 1), shopAndOnline(0, 50));
    DailyChannelSales unknown;
    unknown.unknown = 30;
    history.insert(dowDay(2025, 4, 2), unknown);

    const DowBreakdown shop = buildDowBreakdown(DowChannel::shop, dowDay(2025, 4, 1), history, dowDay(2025, 6, 29));
    const DowBreakdown online = buildDowBreakdown(DowChannel::online, dowDay(2025, 4, 1), history, dowDay(2025, 6, 29));
    ASSERT_EQ(shop.stats.size(), 7);
    const DowStat& monday = shop.stats[0];
    EXPECT_EQ(monday.days, 12);
    EXPECT_EQ(monday.zeroDays, 2) << "a closed Monday counts whether it has no entry or an entry of 0";
    EXPECT_EQ(monday.totalPence, 10 * 10000);
    // The divisor is the 12 Mondays of the calendar, not the 10 that traded: 100000 / 12 is about
    // 8333 pence, where dividing by trading days would give 10000.
    EXPECT_DOUBLE_EQ(monday.averagePence(), 10 * 10000 / 12.0);
    const DowStat& tuesday = shop.stats[1];
    EXPECT_EQ(tuesday.days, 13);
    EXPECT_EQ(tuesday.zeroDays, 1) << "online sales do not make a shop day";
    EXPECT_EQ(shop.stats[2].totalPence, 12 * 10000 + 3000) << "unknown channel is shop";
    EXPECT_EQ(online.stats[2].totalPence, 12 * 1000) << "and never online";
    for (int w = 0; w < 7; ++w)
        EXPECT_EQ(online.stats[w].days, shop.stats[w].days) << "day counts are calendar days, whatever the channel";
    const DowBreakdown all = buildDowBreakdown(DowChannel::all, dowDay(2025, 4, 1), history, dowDay(2025, 6, 29));
    // Tuesdays took 12 × 10000 pence in the shop and 12 × 1000 + 5000 online, so the combined
    // channel must come to 137000.
    EXPECT_EQ(all.stats[1].totalPence, shop.stats[1].totalPence + online.stats[1].totalPence);
}

TEST(DowBreakdown, TheRangeEndsOnTheNewestDayAndIsClampedToTheFirst)
{
    const ChannelDays eightMonths = dowEveryDay(QDate(2024, 10, 1), QDate(2025, 5, 31), 1, 0);
    struct Case {
        DowWindow window;
        DowRange range;
    };
    // The data starts on 1 October 2024, so a 24-month window is cut to that day. The 90 days
    // count both ends: 29 in March, 30 in April and 31 in May.
    const Case cases[] = {
        {DowWindow::last90, {dowDay(2025, 3, 3), dowDay(2025, 5, 31)}},
        {DowWindow::last24Months, {dowDay(2024, 10, 1), dowDay(2025, 5, 31)}},
        {DowWindow::everything, {dowDay(2024, 10, 1), dowDay(2025, 5, 31)}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dowRangeOf(eightMonths, c.window), c.range) << dowWindowLabel(c.window).toStdString();
    EXPECT_FALSE(dowRangeOf({}, DowWindow::everything));
}

TEST(DowBreakdown, TheBestDayIsTheHighestAverageTheEarlierOnATie)
{
    // Monday 2 June to Sunday 8 June: one of each weekday.
    ChannelDays week = dowEveryDay(QDate(2025, 6, 2), QDate(2025, 6, 8), 10, 0);
    week.insert(dowDay(2025, 6, 4), shopAndOnline(50, 0));
    week.insert(dowDay(2025, 6, 7), shopAndOnline(50, 0));
    const DowBreakdown tie = buildDowBreakdown(DowChannel::shop, dowDay(2025, 6, 2), week, dowDay(2025, 6, 8));
    ASSERT_TRUE(tie.bestDay());
    // Wednesday and Saturday both average 5000 pence. Weekday numbers run from 1 for Monday, while
    // `stats` is indexed from 0.
    EXPECT_EQ(tie.bestDay()->weekday, 3);
    const DowBreakdown none = buildDowBreakdown(DowChannel::online, dowDay(2025, 6, 2), week, dowDay(2025, 6, 8));
    EXPECT_FALSE(none.bestDay()) << "no weekday took anything online";
    // Three days only: Friday to Sunday, Saturday best.
    const ChannelDays three = dowEveryDay(QDate(2025, 6, 6), QDate(2025, 6, 8), 10, 0, {});
    ChannelDays busy = three;
    busy.insert(dowDay(2025, 6, 7), shopAndOnline(90, 0));
    const DowBreakdown short_ = buildDowBreakdown(DowChannel::shop, dowDay(2025, 6, 6), busy, dowDay(2025, 6, 8));
    EXPECT_EQ(short_.stats[0].days, 0) << "a weekday the range lacks has no days";
    EXPECT_EQ(short_.bestDay()->weekday, 6);
    EXPECT_EQ(short_.bestDay()->days, 1);
}

TEST(DowBreakdown, TheSeasonalOverlayHoldsOnlyTheSeasonsTheRangeCovers)
{
    const ChannelDays spring = dowEveryDay(QDate(2025, 3, 1), QDate(2025, 5, 31), 10, 0);
    const QList<SeasonalDowRow> springRows = buildSeasonalOverlay(DowChannel::shop, dowDay(2025, 3, 1), spring, dowDay(2025, 5, 31));
    ASSERT_EQ(springRows.size(), 7);
    for (const SeasonalDowRow& row : springRows)
        EXPECT_EQ(row.averagesPence.keys(), QList<Season>{Season::rest});

    // November to January, December twice as busy as January.
    ChannelDays winter = dowEveryDay(QDate(2024, 11, 1), QDate(2024, 12, 31), 1000, 0);
    winter = dowEveryDay(QDate(2025, 1, 1), QDate(2025, 1, 31), 500, 0, winter);
    const QList<SeasonalDowRow> rows = buildSeasonalOverlay(DowChannel::shop, dowDay(2024, 11, 1), winter, dowDay(2025, 1, 31));
    EXPECT_EQ(rows[0].averagesPence.keys(), (QList<Season>{Season::festive, Season::rest}));
    // The ratio places November with December: were its four Mondays in rest with January's four,
    // rest would average £750 and the ratio would be 1.33.
    EXPECT_DOUBLE_EQ(rows[0].averagesPence[Season::festive] / rows[0].averagesPence[Season::rest], 2.0);
}

TEST(DowBreakdown, SharesAreShopAgainstOnlineRoundedHalfAwayFromZero)
{
    const ChannelDays days{{dowDay(2025, 6, 2), shopAndOnline(300, 100)}, {dowDay(2025, 7, 2), shopAndOnline(999, 999)}};
    // The July entry lies outside the range; counting it would pull the shop's share from 300 /
    // 400 down to about 54%.
    const std::optional<ChannelShares> shares = channelShares(days, dowDay(2025, 6, 1), dowDay(2025, 6, 30));
    ASSERT_TRUE(shares);
    EXPECT_EQ(sharePercent(shares->shopShare), 75);
    EXPECT_EQ(sharePercent(shares->onlineShare), 25);
    // 0.125 is exactly halfway at 12.5, which rounding to even would turn into 12.
    EXPECT_EQ(sharePercent(0.125), 13);
    EXPECT_EQ(sharePercent(0.005), 1);
    EXPECT_FALSE(channelShares(days, dowDay(2025, 8, 1), dowDay(2025, 8, 31))) << "nothing taken";
}
