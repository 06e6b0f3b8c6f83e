/*
 * Checks hourly sales statistics and the text form in which the sales are cached. Sales carry UTC
 * instants, but the statistics place them by local hour and weekday, so the helper builds each one
 * from a local time. The hourly totals are given the number of days they cover, and the peak, dead
 * and outside hours are read from those totals, the last two with the shop's opening window. The
 * cache tests write and read the list back, and expect an Error instead of a partial list for
 * malformed input.
 */
#include "platform/error.h"
#include "utils/sales/hourly_sales_cache.h"
#include "utils/sales/hourly_stats.h"

#include <gtest/gtest.h>

using namespace ravelin;

namespace {

// A sale at a local time.
HourlySale hourSale(int y, int m, int d, int h, double amount, bool online = false, int minute = 0)
{
    return HourlySale{amount, QDateTime(QDate(y, m, d), QTime(h, minute)).toUTC(), online};
}

// Builds 24 rows indexed by hour. Each pair adds one sale of that many pence, so an hour listed
// twice accumulates.
QList<HourStat> hoursOver(int days, QList<std::pair<int, int>> salesAt)
{
    QList<HourStat> hours;
    for (int h = 0; h < 24; ++h)
        hours.append(HourStat{h, 0, 0, days});
    for (const auto& [hour, pence] : salesAt) {
        hours[hour].totalPence += pence;
        ++hours[hour].count;
    }
    return hours;
}

QList<int> hoursOf(const QList<HourStat>& stats)
{
    QList<int> hours;
    for (const HourStat& s : stats)
        hours.append(s.hour);
    return hours;
}

} // namespace

TEST(HourlyStats, TheWindowStartsAtLocalMidnightItsLengthBeforeTodayAndTheShapeCountsCalendarDays)
{
    const QDateTime now(QDate(2025, 5, 31), QTime(12, 0));
    // The first two sales lie on either side of 1 May 00:00, which is 30 days before today's
    // midnight. The first must drop out and the second stay.
    const QList<HourlySale> sales{hourSale(2025, 4, 30, 23, 1, false, 30), hourSale(2025, 5, 1, 0, 2),
        hourSale(2025, 5, 31, 9, 3)};
    const QList<HourlySale> last30 = hourlySalesInWindow(sales, HourWindow::last30, now);
    ASSERT_EQ(last30.size(), 2) << "30 May back to 1 May 00:00 local";
    EXPECT_EQ(last30.first().amount, 2);
    EXPECT_EQ(hourlySalesInWindow(sales, HourWindow::everything, now).size(), 3);

    // Earliest sale ten days ago: 11 days, each weekday once or twice.
    const WindowShape shape = hourWindowShape({hourSale(2025, 5, 21, 10, 1, true), hourSale(2025, 5, 30, 10, 1)}, now);
    EXPECT_EQ(shape.days, 11);
    int sum = 0;
    for (int weekday = 1; weekday <= 7; ++weekday) {
        EXPECT_GE(shape.byWeekday.value(weekday), 1);
        EXPECT_LE(shape.byWeekday.value(weekday), 2);
        sum += shape.byWeekday.value(weekday);
    }
    EXPECT_EQ(sum, 11);
    EXPECT_EQ(shape.byWeekday.value(3), 2) << "21 and 28 May are Wednesdays";
    EXPECT_EQ(hourWindowShape({}, now), WindowShape{});
}

TEST(HourlyStats, HoursSumEachChannelsSalesByLocalHourAndWeekday)
{
    // A summer evening: 22:30 UTC is 23:30 local.
    const QList<HourlySale> sales{hourSale(2025, 6, 2, 23, 10.10, false, 30), hourSale(2025, 6, 2, 13, 5, true),
        hourSale(2025, 6, 9, 13, 7, false), hourSale(2025, 6, 3, 13, 1, false)};
    const QList<HourStat> shop = hourlyStats(sales, HourChannel::shop, 10);
    ASSERT_EQ(shop.size(), 24);
    EXPECT_EQ(shop[23], (HourStat{23, 1010, 1, 10}));
    EXPECT_EQ(shop[13], (HourStat{13, 800, 2, 10})) << "the online sale is not the shop's";
    EXPECT_EQ(hourlyStats(sales, HourChannel::online, 10)[13], (HourStat{13, 500, 1, 10}));
    EXPECT_EQ(hourlyStats(sales, HourChannel::all, 10)[13].count, 3);

    // The map gives each weekday's number of days and also decides which weekdays appear, hence
    // the rows for Sunday without a sale. Monday at 1pm adds 2 and 9 June, 500 + 700 pence.
    const QMap<int, QList<HourStat>> byDay = hourlyStatsByWeekday(sales, HourChannel::all, {{1, 2}, {2, 1}, {7, 1}});
    EXPECT_EQ(byDay.keys(), (QList<int>{1, 2, 7}));
    EXPECT_EQ(byDay[1][13], (HourStat{13, 1200, 2, 2})) << "two Mondays";
    EXPECT_EQ(byDay[2][13], (HourStat{13, 100, 1, 1}));
    EXPECT_EQ(byDay[7][13], (HourStat{13, 0, 0, 1})) << "a weekday without sales has empty hours";
}

TEST(HourlyStats, HoursFollowTheLocalClockThroughItsChangesAndAcrossMidnight)
{
    // Sales every 37 minutes over both clock changes of 2025 and a winter midnight
    // before 1970, each placed by its own local time.
    QList<HourlySale> sales;
    // Steps through UTC instants, so a repeated local hour is visited twice and a skipped one not
    // at all. Amounts cycle from 1 to 5 pounds so that a sale put in the wrong hour can show in
    // the totals too.
    const auto every37Minutes = [&](const QDateTime& from, const QDateTime& to) {
        for (QDateTime at = from.toUTC(); at < to.toUTC(); at = at.addSecs(37 * 60))
            sales.append(HourlySale{double(sales.size() % 5 + 1), at, false});
    };
    // Instants before 1970 are negative when counted from the epoch, where integer division rounds
    // towards zero and could pick a neighbouring hour or day.
    every37Minutes(QDateTime(QDate(1969, 12, 31), QTime(20, 0)), QDateTime(QDate(1970, 1, 1), QTime(3, 0)));
    every37Minutes(QDateTime(QDate(2025, 3, 29), QTime(0, 0)), QDateTime(QDate(2025, 4, 1), QTime(0, 0)));
    every37Minutes(QDateTime(QDate(2025, 10, 25), QTime(0, 0)), QDateTime(QDate(2025, 10, 28), QTime(0, 0)));
    QMap<int, QList<HourStat>> expected;
    for (int weekday = 1; weekday <= 7; ++weekday)
        expected.insert(weekday, hoursOver(1, {}));
    QList<HourStat> blended = hoursOver(1, {});
    // The expected rows are worked out one sale at a time through Qt's own local time, and each
    // sale goes into its weekday's row and into the blended one.
    for (const HourlySale& sale : sales) {
        const QDateTime local = sale.at.toLocalTime();
        for (HourStat* stat : {&expected[local.date().dayOfWeek()][local.time().hour()], &blended[local.time().hour()]}) {
            stat->totalPence += qint64(sale.amount * 100);
            ++stat->count;
        }
    }
    // At 37-minute steps an ordinary hour gets at most two sales, so three prove the repeated
    // hour. This needs a local time zone that sets its clocks back from 2am to 1am that day, as
    // London does.
    EXPECT_GE(expected[7][1].count, 3) << "the hour of 1am lasts two hours on 26 October";
    EXPECT_EQ(hourlyStats(sales, HourChannel::all, 1), blended);
    QMap<int, int> once;
    for (int weekday = 1; weekday <= 7; ++weekday)
        once.insert(weekday, 1);
    EXPECT_EQ(hourlyStatsByWeekday(sales, HourChannel::all, once), expected);
}

TEST(HourlyStats, PeakDeadAndOutsideHoursFollowTheOpeningWindow)
{
    // The members are closing minute, open flag and opening minute, counted from midnight: 1020 is
    // 17:00 and 510 is 08:30.
    const std::optional<OpenWindow> halfPastEight = OpenWindow{1020, true, 510};
    EXPECT_TRUE(inOpenWindow(8, halfPastEight)) << "open from 08:30, 8am–9am overlaps";
    EXPECT_TRUE(inOpenWindow(16, halfPastEight));
    EXPECT_FALSE(inOpenWindow(17, halfPastEight)) << "closed at 17:00, 5pm–6pm does not";
    EXPECT_FALSE(inOpenWindow(12, OpenWindow{1020, false, 540}));
    EXPECT_FALSE(inOpenWindow(12, std::nullopt));

    const QList<HourStat> tie = hoursOver(5, {{10, 500}, {14, 500}, {18, 200}});
    ASSERT_TRUE(peakHour(tie));
    EXPECT_EQ(peakHour(tie)->hour, 10) << "a tie goes to the earlier hour";
    EXPECT_FALSE(peakHour(hoursOver(5, {})));

    const std::optional<OpenWindow> nineToFive = OpenWindow{1020, true, 540};
    EXPECT_TRUE(deadOpenHours(hoursOver(4, {{10, 500}}), nineToFive).isEmpty()) << "4 days: too few to judge";
    // From 9 to 5 the last open hour is 16. Hours 9 to 15 each took a penny, which is enough not
    // to be dead, so 16 alone remains.
    EXPECT_EQ(hoursOf(deadOpenHours(hoursOver(5, {{9, 1}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 1}, {15, 1}}), nineToFive)),
        QList<int>{16});
    EXPECT_TRUE(deadOpenHours(hoursOver(5, {}), std::nullopt).isEmpty());
    EXPECT_EQ(hoursOf(takingsOutsideHours(tie, nineToFive)), QList<int>{18});
    EXPECT_EQ(hoursOf(takingsOutsideHours(tie, OpenWindow{1020, false, 540})), (QList<int>{10, 14, 18}))
        << "on a closed day every hour that took money";

    ShopHoursConfig hours = ShopHoursConfig::defaults();
    // Sunday is closed by default yet keeps its minutes, so the flag has to be read along with the
    // times. A day with no entry gives no window at all, which differs from a closed one.
    EXPECT_EQ(openWindowOf(hours, 7), (OpenWindow{1020, false, 540}));
    hours.days.remove(3);
    EXPECT_FALSE(openWindowOf(hours, 3));
}

TEST(HourlyStats, HourLabels)
{
    const std::pair<int, const char*> labels[] = {{0, "12am"}, {1, "1am"}, {11, "11am"}, {12, "12pm"}, {13, "1pm"}, {23, "11pm"}};
    for (const auto& [hour, text] : labels)
        EXPECT_EQ(hourLabel(hour), text);
    EXPECT_EQ(hourRangeLabel(11), "11am\u201312pm");
    EXPECT_EQ(hourRangeLabel(23), "11pm\u201312am");
}

TEST(HourlySalesCache, TheListReadsBackAsWrittenAndAnythingElseIsRefused)
{
    const QList<HourlySale> sales{{12.5, QDateTime(QDate(2025, 3, 10), QTime(9, 5, 7, 250), Qt::UTC), true},
        {0.1, QDateTime(QDate(2025, 7, 1), QTime(22, 30), Qt::UTC), false}};
    const QByteArray text = encodeHourlySales(sales);
    EXPECT_TRUE(text.startsWith(R"([{"at":"2025-03-10T09:05:07.250Z","amount":12.5,"online":true})")) << text.toStdString();
    EXPECT_EQ(decodeHourlySales(text), sales);

    // The reader accepts more than the encoder writes: no fractions, an offset, an escaped key
    // name, an unknown key with a nested value, and a missing `online` that reads as false. 10:00
    // at +01:00 becomes 09:00 UTC.
    const QList<HourlySale> loose = decodeHourlySales(R"([{"at":"2025-03-10T09:00:00Z","amount":12},)"
                                                      R"({"at":"2025-03-10T10:00:00+01:00","\u0061mount":1.5,"online":false,"note":[1]}])");
    ASSERT_EQ(loose.size(), 2);
    EXPECT_EQ(loose[1].amount, 1.5);
    EXPECT_TRUE(decodeHourlySales(" [ ]\n").isEmpty());
    EXPECT_EQ(loose[0], (HourlySale{12, QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC), false}));
    EXPECT_EQ(loose[1].at, QDateTime(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC));

    // One bad element spoils the whole list, as where a good sale is followed by 7. 30 February
    // has the right form and is refused for not being a date.
    for (const char* bad : {"not json", R"({"at":"2025-03-10T09:00:00Z"})", R"([{"at":"the spring","amount":1}])",
             R"([{"at":"2025-03-10T09:00:00Z","amount":"1"}])", R"([{"at":"2025-02-30T09:00:00Z","amount":1}])",
             R"([{"at":"2025-03-10T09:00:00Z","amount":1,"online":"yes"}])", R"([{"at":"2025-03-10T09:00:00Z","amount":1}] [])",
             R"([{"at":"2025-03-10T09:00:00Z","amount":1},7])", R"([{"at":"2025-03-10T09:00:00Z","amount":1})"})
        EXPECT_THROW(decodeHourlySales(bad), Error) << bad;
}

TEST(HourlySalesCache, TimesReadAsQtReadsThemWhicheverDayCameBefore)
{
    // The written form across days, months, years and a leap day, out of order too, beside
    // forms read the long way (escaped, no fractions, an offset).
    const QStringList times{"2024-02-28T23:59:59.999Z", "2024-02-29T00:00:00.000Z", "2024-02-29T13:07:45.001Z",
        "2024-03-01T00:00:00.000Z", "2024-12-31T23:30:00.500Z", "2025-01-01T00:15:00.000Z", "2024-02-29T08:00:00.000Z",
        "1970-01-01T00:00:00.000Z", "2025-01-01T09:00:00Z", "2025-01-01T10:00:00.000\\u005A", "2025-01-01T12:00:00.000+01:00",
        "2025-01-01T12:00:00.000Z"};
    QByteArray text = "[";
    for (const QString& time : times)
        text += R"({"amount":1, "at" :  ")" + time.toUtf8() + "\"\n },";
    // Turns the comma after the last entry into the closing bracket, so `times` must not be empty.
    text.back() = ']';
    const QList<HourlySale> sales = decodeHourlySales(text);
    ASSERT_EQ(sales.size(), times.size());
    for (qsizetype i = 0; i < times.size(); ++i) {
        // The JSON escape is undone first, since QDateTime::fromString knows nothing of it.
        const QString plain = QString(times[i]).replace("\\u005A", "Z");
        EXPECT_EQ(sales[i].at, QDateTime::fromString(plain, Qt::ISODateWithMs).toUTC()) << times[i].toStdString();
        // QDateTime's equality compares instants, so the UTC spec needs its own check.
        EXPECT_EQ(sales[i].at.timeSpec(), Qt::UTC);
    }

    // A repeated key: the last stands, whichever form each has.
    const QList<HourlySale> repeated = decodeHourlySales(R"([{"at":"2025-03-10T09:00:00.000Z","at":"2025-03-11T09:00:00Z","amount":1},)"
                                                         R"({"at":"2025-03-12T09:00:00Z","at":"2025-03-13T09:00:00.000Z","amount":1}])");
    ASSERT_EQ(repeated.size(), 2);
    EXPECT_EQ(repeated[0].at.date(), QDate(2025, 3, 11));
    EXPECT_EQ(repeated[1].at.date(), QDate(2025, 3, 13));

    // No day of the written form that is not on the calendar, after one that is.
    for (const char* bad : {R"([{"at":"2025-02-28T09:00:00.000Z","amount":1},{"at":"2025-02-29T09:00:00.000Z","amount":1}])",
             R"([{"at":"2025-03-10T09:00:00.000Z","amount":1},{"at":"2025-03-10T25:00:00.000Z","amount":1}])",
             R"([{"at":"2025-03-10T09:00:00.000Z","amount":1},{"at":"2025-03-10T09:6a:00.000Z","amount":1}])"})
        EXPECT_THROW(decodeHourlySales(bad), Error) << bad;
}
