/*
 * Checks the daily sales history, from choosing where the next fetch starts, through merging
 * fetched days and adding them up by month, to the JSON text the cache keeps. Days are keyed by
 * local midnight throughout, so a start, a merged key and a decoded key must all land on that
 * exact instant. Money is summed so that pennies come out exact, which is why most amounts are
 * compared with plain equality.
 */
#include "platform/error.h"
#include "utils/sales/daily_sales.h"
#include "utils/sales/daily_sales_cache.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// Local midnight of a calendar day (London, as every test process runs).
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

} // namespace

// The start is the newest held day less seven days, raised to the floor when it falls before it.
// Without a given floor, the floor is the day 24 months before now.
TEST(DailySales, TheNextFetchStartsAWeekBeforeTheNewestDayAndNeverBeforeTheFloor)
{
    const QDateTime now(QDate(2026, 6, 10), QTime(15, 30));
    struct Case {
        const char* name;
        std::optional<QDateTime> newest;
        QDateTime now;
        std::optional<QDateTime> floor;
        QDateTime start;
    };
    // With 6 February 2025 as the newest day, a week back is 30 January, before the floor of 3
    // February, so the floor wins. The clock-change rows need calendar days: 168 hours before
    // midnight on 2 April 2026 is 23:00 on 25 March, and before midnight on 29 October it is 01:00
    // on 22 October. From 29 February 2028, 24 months back has no such day and runs on to 1 March
    // 2026, where QDate::addMonths would stop at 28 February.
    const Case cases[] = {
        {"nothing held: 24 months back at midnight", std::nullopt, now, std::nullopt, day(2024, 6, 10)},
        {"nothing held, a floor given", std::nullopt, now, day(2025, 2, 3), day(2025, 2, 3)},
        {"a week before the newest day, into the month before", day(2026, 6, 3), now, std::nullopt, day(2026, 5, 27)},
        {"the newest day 3 days after the floor", day(2025, 2, 6), now, day(2025, 2, 3), day(2025, 2, 3)},
        {"the newest day 3 days after the default floor", day(2024, 6, 13), now, std::nullopt, day(2024, 6, 10)},
        {"a week before, across the spring clock change", day(2026, 4, 2), now, std::nullopt, day(2026, 3, 26)},
        {"a week before, across the autumn clock change", day(2026, 10, 29), now, std::nullopt, day(2026, 10, 22)},
        {"a day the month 24 back lacks runs on", std::nullopt, QDateTime(QDate(2028, 2, 29), QTime(9, 0)),
            std::nullopt, day(2026, 3, 1)},
    };
    for (const Case& c : cases) {
        const QDateTime start = incrementalFetchFrom(c.newest, c.now, c.floor);
        EXPECT_EQ(start, c.start) << c.name << ": " << start.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(start.time(), QTime(0, 0)) << c.name;
    }
    // A QMap is ordered by key, so its last key is the newest day; the sales figures play no part
    // in the choice.
    const QMap<QDateTime, double> held{{day(2026, 1, 5), 1.0}, {day(2026, 6, 3), 2.0}};
    EXPECT_EQ(incrementalFetchFrom(held, now), day(2026, 5, 27)) << "the newest day of a map";
    // An empty map counts as nothing held, so the given floor is the start.
    EXPECT_EQ(incrementalFetchFrom(QMap<QDateTime, double>(), now, day(2025, 1, 1)), day(2025, 1, 1));
}

// Fetches overlap the held days by a week, so a day that comes again must replace its old figure.
// Adding the two would count its sales twice.
TEST(DailySales, AFetchedDayReplacesTheHeldOneAndOtherDaysStay)
{
    const QMap<QDateTime, double> held{{day(2026, 5, 1), 10.0}, {day(2026, 5, 2), 20.0}};
    const QMap<QDateTime, double> fetched{{day(2026, 5, 2), 5.0}, {day(2026, 5, 3), 7.5}};
    // 2 May becomes 5.0, neither 20.0 nor 25.0. The order of the arguments matters, as the second
    // map wins.
    EXPECT_EQ(mergeDailySales(held, fetched),
        (QMap<QDateTime, double>{{day(2026, 5, 1), 10.0}, {day(2026, 5, 2), 5.0}, {day(2026, 5, 3), 7.5}}));

    // The two records fill different fields, so a merge field by field would leave the old online,
    // cogs and costedUnits behind and fail the comparison.
    DailyChannelSales before;
    before.online = 10;
    before.cogs = 4;
    before.costedUnits = 2;
    DailyChannelSales after;
    after.barTab = 3;
    const auto merged = mergeDailySales(QMap<QDateTime, DailyChannelSales>{{day(2026, 5, 2), before}},
        QMap<QDateTime, DailyChannelSales>{{day(2026, 5, 2), after}});
    EXPECT_EQ(merged.value(day(2026, 5, 2)), after) << "the whole record is replaced";
}

// The first and last day of March must share a key and 1 April must open a new one. The year-first
// keys also put the months in date order.
TEST(DailySales, MonthsAddUpEveryFieldToThePenny)
{
    DailyChannelSales first;
    first.online = 10.00;
    first.posSale = 0.10;
    first.appZeroedUnits = 2;
    first.customSaleRevenue = 1.10;
    first.customSaleOrders = 1;
    first.cogs = 4.10;
    first.cogsEstimated = 1.05;
    first.costedUnits = 3;
    first.uncostedUnits = 1;
    DailyChannelSales second;
    second.online = 5.00;
    second.posSale = 0.20;
    second.appZeroedUnits = 1;
    second.customSaleRevenue = 2.20;
    second.customSaleOrders = 2;
    second.cogs = 1.20;
    second.cogsEstimated = 0.05;
    second.costedUnits = 4;
    second.uncostedUnits = 5;
    // Only this day carries its own revenue ex VAT, so March mixes a stored figure with one worked
    // out from a total.
    second.revenueExVat = 4.33;
    DailyChannelSales april;
    // Revenue of an unknown channel still belongs to the day's total: 7.25 / 1.2 = 6.04 ex VAT, as
    // expected for April below.
    april.unknown = 7.25;
    const auto months = salesByMonth({{day(2026, 3, 1), first}, {day(2026, 3, 31), second}, {day(2026, 4, 1), april}});
    ASSERT_EQ(months.keys(), (QStringList{"2026-03", "2026-04"}));
    DailyChannelSales march;
    march.online = 15.00;
    march.posSale = 0.30; // 0.1 + 0.2 in pence, not 0.30000000000000004
    march.appZeroedUnits = 3;
    // Custom sale revenue adds up separately and is no part of the total that VAT is taken off:
    // the first day's total is 10.00 + 0.10 = 10.10, without its 1.10.
    march.customSaleRevenue = 3.30;
    march.customSaleOrders = 3;
    march.cogs = 5.30;
    march.cogsEstimated = 1.10;
    march.costedUnits = 7;
    march.uncostedUnits = 6;
    // A day kept without its lines' revenue ex VAT adds its total's: £10.10 is £8.42.
    march.revenueExVat = 12.75; // £8.42 and £4.33
    EXPECT_EQ(months.value("2026-03"), march);
    april.revenueExVat = 6.04;
    EXPECT_EQ(months.value("2026-04"), april);
}

// The tally keeps unrounded costs until sales() reads them out. Unit costs go in as pounds,
// revenue as whole pence.
TEST(DailySales, ADaysCostsAreRoundedOnceToThePenny)
{
    DailyChannelTally tally;
    // Three lines at an estimated 2.50 / 1.44 = 1.7361… each: 5.21 for the day, where
    // rounding each line would give 5.22.
    for (int i = 0; i < 3; ++i)
        tally.addCosted(2.50 / 1.44, 1, true);
    // Two units at 1.25 add 2.50 to the 5.2083… already there, so cogs is 7.71, while
    // cogsEstimated leaves this line out and stays at 5.21.
    tally.addCosted(1.25, 2, false);
    tally.addRevenue(SalesChannel::online, 1999);
    tally.addRevenue(SalesChannel::online, 1);
    // Raises the custom sale figures alone: online below is still 1999 + 1 pence, or 20.00.
    tally.addCustomSale(450);
    tally.addUncosted(4);
    tally.addRevenueExVat(1666);
    tally.addRevenueExVat(1);
    const DailyChannelSales sales = tally.sales();
    EXPECT_EQ(sales.revenueExVat, 16.67);
    EXPECT_EQ(sales.cogs, 7.71);
    EXPECT_EQ(sales.cogsEstimated, 5.21);
    EXPECT_EQ(sales.costedUnits, 5);
    EXPECT_EQ(sales.online, 20.00);
    EXPECT_EQ(sales.customSaleRevenue, 4.50);
    EXPECT_EQ(sales.customSaleOrders, 1);
    EXPECT_EQ(sales.uncostedUnits, 4);
}

// 30 March and 26 October 2025 are the days the London clocks change, where a key shifted by an
// hour would no longer be midnight. The text names no zone, so reading it back takes it as local
// time.
TEST(DailySalesCache, DaysAreKeptAsLocalMidnightsWithMillisecondsAndNoZone)
{
    const QMap<QDateTime, double> days{{day(2025, 3, 1), 12.5}, {day(2025, 3, 30), 0.1}, {day(2025, 10, 26), 0}};
    const QByteArray text = encodeDailySales(days);
    // The whole text is compared, which fixes the milliseconds, the order of days and the number
    // form. A day with sales of 0 is kept, not dropped.
    EXPECT_EQ(text, R"({"2025-03-01T00:00:00.000":12.5,"2025-03-30T00:00:00.000":0.1,"2025-10-26T00:00:00.000":0})");
    EXPECT_EQ(decodeDailySales(text), days);

    DailyChannelSales sales;
    sales.online = 3.5;
    sales.costedUnits = 2;
    const QByteArray channel = encodeDailyChannelSales({{day(2025, 6, 1), sales}});
    // revenueExVat has no value here and its key is left out altogether, while the other figures
    // are written even at 0.
    EXPECT_EQ(channel, R"({"2025-06-01T00:00:00.000":{"online":3.5,"shopifyPos":0,"barTab":0,"posSale":0,"appOther":0,)"
                       R"("unknown":0,"appZeroedUnits":0,"customSaleRevenue":0,"customSaleOrders":0,"cogs":0,)"
                       R"("cogsEstimated":0,"costedUnits":2,"uncostedUnits":0}})");
    EXPECT_EQ(decodeDailyChannelSales(channel), (QMap<QDateTime, DailyChannelSales>{{day(2025, 6, 1), sales}}));
    EXPECT_EQ(decodeDailyChannelSales(R"({"2025-06-01T00:00:00":{"barTab":2}})").value(day(2025, 6, 1)).barTab, 2)
        << "another ISO form of the day, and a figure missing reads as 0";
}

TEST(DailySalesCache, ADocumentKeptBeforeTheLinesRevenueExVatStillReads)
{
    // 1 June as a cache wrote it before the field, 2 June as one writes it now.
    const QByteArray kept = R"({"2025-06-01T00:00:00.000":{"online":2.5,"shopifyPos":0,"barTab":0,"posSale":0,)"
                            R"("appOther":0,"unknown":0,"appZeroedUnits":0,"customSaleRevenue":0,"customSaleOrders":0,)"
                            R"("cogs":1,"cogsEstimated":0,"costedUnits":3,"uncostedUnits":0},)"
                            R"("2025-06-02T00:00:00.000":{"online":2.5,"shopifyPos":0,"barTab":0,"posSale":0,)"
                            R"("appOther":0,"unknown":0,"appZeroedUnits":0,"customSaleRevenue":0,"customSaleOrders":0,)"
                            R"("cogs":1,"cogsEstimated":0,"costedUnits":3,"uncostedUnits":0,"revenueExVat":2.07}})";
    const QMap<QDateTime, DailyChannelSales> days = decodeDailyChannelSales(kept);
    ASSERT_EQ(days.keys(), (QList<QDateTime>{day(2025, 6, 1), day(2025, 6, 2)}));
    const DailyChannelSales& old = days.first();
    EXPECT_EQ(old.revenueExVat, std::nullopt);
    // 2.50 / 1.2 = 2.0833…, so 2.08, and less the cogs of 1 the gross profit is 1.08.
    EXPECT_EQ(old.totalRevenueExVat(), 2.08) << "the VAT taken off the day's total";
    EXPECT_EQ(old.grossProfit(), 1.08);
    EXPECT_EQ(days.last().revenueExVat, 2.07) << "three lines of £0.83, each £0.69 ex VAT";
    EXPECT_EQ(days.last().grossProfit(), 1.07);
    // Writing must not fill in the worked-out 2.08 for 1 June, or an estimate would later pass for
    // a figure taken from the lines.
    EXPECT_EQ(encodeDailyChannelSales(days), kept) << "each day written back as it was read";
    // 2.08 worked out for the first day and 2.07 stored for the second.
    EXPECT_EQ(salesByMonth(days).value("2025-06").revenueExVat, 4.15);
}

// One bad entry rejects the whole text with an Error, so a caller never gets part of a history as
// if it were all of it.
TEST(DailySalesCache, TextThatIsNotADayMapFailsWhole)
{
    // The last text has a good first day and a month 13 after it: the good day must not be
    // returned alone. A number written as text is refused too.
    const char* const histories[] = {"", "[]", "not json", R"({"2025-03-01T00:00:00.000":"12.50"})",
        R"({"March":12.5})", R"({"2025-03-01T00:00:00.000":1,"2025-13-01T00:00:00.000":2})"};
    for (const char* text : histories)
        EXPECT_THROW(decodeDailySales(text), Error) << text;
    // A day's value must be an object here, and a key that is no date fails even when its object
    // is empty.
    const char* const channels[] = {"{", R"({"2025-03-01T00:00:00.000":12.5})", R"({"someday":{}})"};
    for (const char* text : channels)
        EXPECT_THROW(decodeDailyChannelSales(text), Error) << text;
    // An empty object is a valid history with no days, unlike the empty text above, which throws.
    EXPECT_TRUE(decodeDailySales("{}").isEmpty());
}
