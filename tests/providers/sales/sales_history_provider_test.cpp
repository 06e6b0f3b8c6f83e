/*
 * Checks how the sales history provider decides between its cache, an incremental fetch and a full
 * back-fill, and that the days it holds match the store's orders by local day. Fixtures put orders
 * in the fake store and keep their own tally beside it; a test then arranges the box, starts a
 * device, and compares the state, the months requested and what was saved. The weekday forecast is
 * tested on plain maps without a device. A closing property test sells at random moments over a
 * year and compares the totals after the back-fill and each refresh.
 */
#include "providers/sales/sales_device.h"

#include "models/online_store/shopify_order.h"
#include "models/stored_fields.h"
#include "platform/crash_log.h"
#include "providers/sales/sales_history_provider.h"
#include "support/state_machine_runs.h"
#include "utils/sales/daily_sales.h"

#include <rapidcheck.h>

using namespace ravelin;
using namespace ravelin::test;
using Fault = fakes::FakeShopifyStore::Fault;
using HistoryKeys = SalesHistoryNotifier;

namespace {

// The store's orders over 26 months, from 2 May 2024 to 9 June 2026, across four
// changes of the clocks: every fifth day at 11:00 UTC, with orders late in the
// evening of summer days that fall on the next local day.
struct SalesHistoryDevice : SalesDevice {
    // The tally the provider is checked against: pounds by local midnight, filled in step with the
    // store by `sell`.
    SalesHistory expected;

    void SetUp() override
    {
        SalesDevice::SetUp();
        // Five-day steps from 2 May 2024 end on 6 June 2026, the newest day. The total follows the
        // day of the month: 2 May sells 12.35.
        for (QDate d(2024, 5, 2); d < QDate(2026, 6, 10); d = d.addDays(5))
            sell(QDateTime(d, QTime(11, 0), Qt::UTC), QStringLiteral("%1.35").arg(10 + d.day()));
        sell(QDateTime(QDate(2025, 7, 2), QTime(22, 30), Qt::UTC), "0.10"); // 23:30 BST, 2 July
        sell(QDateTime(QDate(2025, 7, 2), QTime(23, 30), Qt::UTC), "0.20"); // 00:30 BST, 3 July
        // The five-day steps miss 3 June, so the store has exactly 25.00 for it. The caches below
        // hold 1.0 on that day, which tells replacing from adding.
        sell(QDateTime(QDate(2026, 6, 3), QTime(9, 0), Qt::UTC), "25.00");
        startDevice();
    }

    void sell(const QDateTime& at, const QString& total)
    {
        order(at.toString(Qt::ISODate), total);
        const QDateTime day(at.toLocalTime().date(), QTime(0, 0));
        // Summed in whole pence and only then turned into pounds, so that later comparisons can be
        // exact; repeated sums of doubles would drift.
        expected[day] = double(pence::fromPounds(expected.value(day)) + penceOf(total)) / 100;
    }

    // Writes the cache an earlier session would have left. An empty optional leaves its key out,
    // which is a different case from a stored false.
    void keep(const SalesHistory& days, const QDateTime& cachedAt, const QString& storeUrl, std::optional<bool> backfilled,
        std::optional<QString> firstOrder = QStringLiteral("2024-05-02T00:00:00.000"))
    {
        box().put(HistoryKeys::kDataKey, QString::fromUtf8(encodeDailySales(days)));
        box().put(HistoryKeys::kCachedAtKey, stored::isoText(cachedAt));
        box().put(HistoryKeys::kStoreUrlKey, storeUrl);
        if (backfilled)
            box().put(HistoryKeys::kBackfilledKey, *backfilled);
        if (firstOrder)
            box().put(HistoryKeys::kFirstOrderDateKey, *firstOrder);
    }

    SalesHistory keptDays() { return decodeDailySales(box().get(HistoryKeys::kDataKey).toString().toUtf8()); }
    const state::AsyncValue<SalesHistory>& history() { return settled(salesHistoryProvider); }
};

// The days from `from` on, that day included.
SalesHistory after(const SalesHistory& days, const QDateTime& from)
{
    SalesHistory out;
    for (auto it = days.lowerBound(from); it != days.cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

} // namespace

TEST_F(SalesHistoryDevice, TheCacheIsUsedForADayAndThenExtendedFromAWeekBeforeItsNewestDay)
{
    const QString here = shopify.domain();
    struct Case {
        const char* name;
        // Run inside the loop, after the box is cleared; entries written while the table is built
        // would be lost.
        std::function<void()> arrange;
        QStringList windows; // first days of the months read; none: no request
        std::function<SalesHistory()> value;
        // Zero where `keep` stores a first-order day; the one case with an empty box makes the
        // provider ask.
        qsizetype firstOrderAsks = 0;
    };
    // 1 January 2024 lies before the store's first order, so it shows whether older days are kept
    // or dropped.
    const SalesHistory stale{{localDay(2024, 1, 1), 5.0}, {localDay(2026, 6, 3), 1.0}};
    // The first and third cases mark the limit: a cache 86,340 seconds old is used, one of 86,400
    // is fetched again. In the case near the floor, 5 May 2024 less 7 days is 28 April, before the
    // first order on 2 May, so reading starts with May and not April.
    const Case cases[] = {
        {"a back-filled cache 23 h 59 min old", [&] { keep(stale, now.addSecs(-(24 * 60 - 1) * 60), here, true); }, {},
            [&] { return stale; }},
        {"a back-filled cache later than now", [&] { keep(stale, now.addSecs(7200), here, true); }, {},
            [&] { return stale; }},
        {"a back-filled cache 24 h old: from 27 May, the month of 3 June less 7 days",
            [&] { keep(stale, now.addSecs(-24 * 3600), here, true); }, {"2026-05-01", "2026-06-01"},
            [&] {
                SalesHistory v = stale;
                // Inserting a map replaces the values of days already present: 1 January 2024
                // stays, while 3 June goes from 1.0 to 25.00.
                v.insert(after(expected, localDay(2026, 5, 1)));
                return v; // 3 June is the store's 25.00 plus nothing else: never 26.00
            }},
        {"a cache of another store address: a full fetch, which replaces it",
            [&] { keep(stale, now, "other.myshopify.com", true); }, monthsFrom(QDate(2024, 5, 2)), [&] { return expected; }},
        {"a fresh cache without the flag: a full back-fill, days before the floor kept",
            [&] { keep(stale, now, here, std::nullopt); }, monthsFrom(QDate(2024, 5, 2)),
            [&] { return mergeDailySales(stale, expected); }},
        {"the newest cached day 3 days after the floor: from the floor",
            [&] { keep({{localDay(2024, 5, 5), 1.0}}, now.addDays(-2), here, true); }, monthsFrom(QDate(2024, 5, 2)),
            [&] { return mergeDailySales({{localDay(2024, 5, 5), 1.0}}, expected); }},
        {"no cache, no first order stored: the store's first order is the floor", [] {},
            monthsFrom(QDate(2024, 5, 2)), [&] { return expected; }, 1},
        {"a first-order day that does not read: 24 months back, the store not asked",
            [&] { keep({}, now, here, false, QStringLiteral("the spring")); }, monthsFrom(QDate(2024, 6, 10)),
            [&] { return after(expected, localDay(2024, 6, 1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old device goes before the box is cleared, so it cannot write into the new case.
        // Emptying the log makes the windows counted below this case's own.
        container.reset();
        box().clear();
        shopify.clearLog();
        c.arrange();
        startDevice();
        const auto& state = history();
        ASSERT_TRUE(state.isData()) << state.error().toStdString();
        EXPECT_EQ(*state.valueOrNull(), c.value());
        EXPECT_EQ(windowStarts("GetOrdersForSales"), c.windows);
        // A cache that is used leads to no request, so the checks on what a fetch writes do not
        // apply.
        if (c.windows.isEmpty()) {
            EXPECT_TRUE(shopify.operations().isEmpty());
            continue;
        }
        EXPECT_EQ(shopify.operations().count("FirstOrderDate"), c.firstOrderAsks);
        EXPECT_EQ(keptDays(), c.value());
        EXPECT_EQ(box().get(HistoryKeys::kCachedAtKey).toString(), "2026-06-10T12:00:00.000");
        EXPECT_EQ(box().get(HistoryKeys::kStoreUrlKey).toString(), here);
        // A finished fetch sets the flag, also where the case began without it or with false.
        EXPECT_EQ(box().get(HistoryKeys::kBackfilledKey), QVariant(true));
    }
    // Looks at the box the last case left, so the case with the unreadable day has to stay last in
    // the table.
    EXPECT_EQ(box().get(HistoryKeys::kFirstOrderDateKey).toString(), "the spring") << "a stored day is never rewritten";
}

TEST_F(SalesHistoryDevice, OrdersLateOnASummerEveningCountOnTheNextLocalDay)
{
    const auto& state = history();
    ASSERT_TRUE(state.isData()) << state.error().toStdString();
    const SalesHistory& days = *state.valueOrNull();
    EXPECT_EQ(days.value(localDay(2025, 7, 2)), 0.10) << "23:30 BST";
    EXPECT_EQ(days.value(localDay(2025, 7, 3)), 0.20) << "00:30 BST";
    EXPECT_EQ(days, expected);
    // Learnt from the store's first order and kept as the local midnight of its day.
    EXPECT_EQ(box().get(HistoryKeys::kFirstOrderDateKey).toString(), "2024-05-02T00:00:00.000");
}

TEST_F(SalesHistoryDevice, AStoreWithoutOrdersIsReadFrom24MonthsBackAndNoFirstDayIsStored)
{
    container.reset();
    shopify.data().orders.clear();
    shopify.data().orderOrder.clear();
    startDevice();
    const auto& state = history();
    ASSERT_TRUE(state.isData()) << state.error().toStdString();
    EXPECT_TRUE(state.valueOrNull()->isEmpty());
    // With no first order to set the floor, reading falls back to 24 months before the device's
    // clock.
    EXPECT_EQ(windowStarts("GetOrdersForSales"), monthsFrom(QDate(2024, 6, 10)));
    EXPECT_FALSE(box().contains(HistoryKeys::kFirstOrderDateKey));
    EXPECT_EQ(SalesHistoryNotifier::forecastFor(now, *state.valueOrNull()), 0);
}

TEST_F(SalesHistoryDevice, AFailedReadEndsInTheErrorStateAndKeepsTheCacheAndFlagAsTheyWere)
{
    struct Case {
        const char* name;
        Fault fault;
    };
    const Case cases[] = {
        {"HTTP 500", {.kind = Fault::Kind::HttpStatus, .match = "GetOrdersForSales", .status = 500}},
        {"a GraphQL errors reply", {.kind = Fault::Kind::GraphqlErrors, .match = "GetOrdersForSales", .messages = {"Internal error"}}},
        {"throttled", {.kind = Fault::Kind::Throttled, .match = "GetOrdersForSales", .skip = 3}},
    };
    const SalesHistory stale{{localDay(2026, 1, 2), 3.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.reset();
        box().clear();
        // Without the flag the device back-fills, and without a first-order day it has to ask for
        // one. The faults match only `GetOrdersForSales`, so that question is still answered.
        keep(stale, now.addDays(-2), shopify.domain(), std::nullopt, std::nullopt);
        const QVariant keptText = box().get(HistoryKeys::kDataKey);
        // Faults of the case before are dropped, so that each case fails for its own reason.
        shopify.clearFaults();
        shopify.inject(c.fault);
        startDevice();
        const auto& state = history();
        EXPECT_TRUE(state.hasError());
        EXPECT_FALSE(state.error().isEmpty());
        EXPECT_EQ(box().get(HistoryKeys::kDataKey), keptText);
        // The old time stands, so the failed read does not make the cache look fresh.
        EXPECT_EQ(box().get(HistoryKeys::kCachedAtKey).toString(), stored::isoText(now.addDays(-2)));
        EXPECT_FALSE(box().contains(HistoryKeys::kBackfilledKey));
        EXPECT_EQ(box().get(HistoryKeys::kFirstOrderDateKey).toString(), "2024-05-02T00:00:00.000")
            << "the first-order day learnt before the failure is kept";
    }
}

TEST_F(SalesHistoryDevice, WithoutAStoreConnectionTheKeptDaysAreShownHoweverOldAndNothingIsWritten)
{
    container.reset();
    const SalesHistory kept{{localDay(2026, 1, 2), 3.0}};
    // Each of these would send a connected device to the store: thirty days old, another shop's
    // address and no flag.
    keep(kept, now.addDays(-30), "other.myshopify.com", std::nullopt);
    // The factory in `startDevice` returns this member, so it is cleared before the device starts.
    api = nullptr;
    startDevice();
    EXPECT_EQ(*history().valueOrNull(), kept);
    await(container->notifier(salesHistoryProvider).refresh());
    EXPECT_EQ(*history().valueOrNull(), kept);
    EXPECT_TRUE(shopify.operations().isEmpty());
    EXPECT_EQ(box().get(HistoryKeys::kCachedAtKey).toString(), stored::isoText(now.addDays(-30)));
    EXPECT_FALSE(box().contains(HistoryKeys::kBackfilledKey));
}

TEST_F(SalesHistoryDevice, AFailedSaveKeepsTheFetchedDaysAndIsLogged)
{
    container.reset();
    // Only the key of the days is refused. That the flag is missing too, below, shows that the
    // entries are not saved one by one.
    refuseWrites(HistoryKeys::kDataKey);
    startDevice();
    const auto& state = history();
    ASSERT_TRUE(state.isData()) << state.error().toStdString();
    EXPECT_EQ(*state.valueOrNull(), expected);
    EXPECT_FALSE(box().contains(HistoryKeys::kDataKey));
    EXPECT_FALSE(box().contains(HistoryKeys::kBackfilledKey)) << "the flag is written with the days or not at all";
    const QString log = platform::CrashLog::read().value_or(QString());
    EXPECT_TRUE(log.contains("sales-history-cache")) << log.toStdString();
    EXPECT_TRUE(log.contains("disk I/O error")) << log.toStdString();
}

TEST_F(SalesHistoryDevice, RefreshesAskedDuringTheFirstBackFillAreServedByOneIncrementalFetchAfterIt)
{
    container.reset();
    box().put(HistoryKeys::kFirstOrderDateKey, "2024-05-02T00:00:00.000");
    std::vector<QCoro::Task<>> refreshes;
    // Runs while a back-fill read is at the store. The check for an empty list asks for the three
    // refreshes once, not again at each month.
    shopify.onOperation("GetOrdersForSales", fakes::FakeShopifyStore::Phase::Before, [&] {
        if (refreshes.empty()) {
            for (int i = 0; i < 3; ++i)
                refreshes.push_back(container->notifier(salesHistoryProvider).refresh());
        }
    });
    startDevice();
    // This read starts the back-fill. It comes after `startDevice` because the hook uses the new
    // container.
    container->read(salesHistoryProvider);
    ASSERT_TRUE(processUntil([&] { return refreshes.size() == 3; }));
    for (QCoro::Task<>& refresh : refreshes)
        await(std::move(refresh));
    const auto& state = history();
    ASSERT_TRUE(state.isData()) << state.error().toStdString();
    EXPECT_EQ(*state.valueOrNull(), expected);
    // The back-fill read every month once, and then one fetch read from the month of
    // 6 June (the newest day) less 7 days: the fetches never overlapped.
    EXPECT_EQ(windowStarts("GetOrdersForSales"), (monthsFrom(QDate(2024, 5, 2)) + QStringList{"2026-05-01", "2026-06-01"}));
    EXPECT_EQ(box().get(HistoryKeys::kBackfilledKey), QVariant(true));
}

TEST_F(SalesHistoryDevice, ARefreshStartsFromTheKeptDaysWhateverTheirAgeAndAFailureKeepsTheDaysHeld)
{
    container.reset();
    const SalesHistory kept{{localDay(2026, 6, 3), 1.0}};
    // An hour old and flagged, so the start shows these days as they are and only the refresh
    // reads.
    keep(kept, now.addSecs(-3600), shopify.domain(), true);
    startDevice();
    EXPECT_EQ(*history().valueOrNull(), kept);
    await(container->notifier(salesHistoryProvider).refresh());
    EXPECT_EQ(windowStarts("GetOrdersForSales"), (QStringList{"2026-05-01", "2026-06-01"}));
    // A copy, since the state is compared with it after the next refresh has failed.
    const SalesHistory refreshed = *history().valueOrNull();
    EXPECT_EQ(refreshed.value(localDay(2026, 6, 3)), 25.0);

    shopify.inject({.kind = Fault::Kind::HttpStatus, .match = "GetOrdersForSales", .status = 503});
    // The refresh does not throw; its failure shows in the state.
    await(container->notifier(salesHistoryProvider).refresh());
    EXPECT_TRUE(history().hasError());
    EXPECT_EQ(*history().valueOrNull(), refreshed) << "the days held stay beside the error";
}

TEST_F(SalesHistoryDevice, ARefreshAfterAChangeOfStoreNeverBuildsOnTheOtherStoresDays)
{
    container.reset();
    const SalesHistory theirs{{localDay(2024, 1, 1), 5.0}, {localDay(2026, 6, 3), 1.0}};
    // Fresh and flagged under the old address, so nothing but the change of shop can call for a
    // full fetch.
    keep(theirs, now, shopify.domain(), true);
    startDevice();
    EXPECT_EQ(*history().valueOrNull(), theirs);

    // The new client reaches the same fake server under another shop's address, so the orders stay
    // the same and only the address differs. Its waits return at once.
    ShopifyTransport transport;
    transport.baseUrl = shopify.baseUrl();
    transport.sleep = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    api = std::make_shared<ShopifySalesApi>(std::make_shared<ShopifyClient>(
        "new-shop.myshopify.com", shopify.accessToken(), ShopifyClient::kApiVersion, transport));
    // Makes the container call the factory again, which now returns the new client.
    container->invalidate(shopifySalesApiProvider);
    await(container->notifier(salesHistoryProvider).refresh());
    EXPECT_EQ(*history().valueOrNull(), expected) << "the other store's days are neither shown nor kept";
    EXPECT_EQ(windowStarts("GetOrdersForSales"), monthsFrom(QDate(2024, 5, 2)));
    EXPECT_EQ(keptDays(), expected);
    EXPECT_EQ(box().get(HistoryKeys::kStoreUrlKey).toString(), "new-shop.myshopify.com");
}

TEST(SalesForecast, ADateIsForecastFromTheSameWeekdayOfLastYear)
{
    // 9 June 2026 is a Tuesday; 364, 357 and 350 days back are Tuesdays of June 2025.
    const QDateTime tuesday = localDay(2026, 6, 9);
    // From 9 June 2026, 10 June is 364 days back and 24 June 350; 17 June, 357 back, is missing.
    // The forecast is (100.00 + 0.00) / 2 = 50.00: a day of zero counts, a missing one does not.
    // The May Tuesdays and the Wednesday's 900.0 must not weigh in.
    const SalesHistory lastYear{{localDay(2025, 6, 10), 100.00}, {localDay(2025, 6, 24), 0.00},
        {localDay(2025, 5, 6), 7.00}, {localDay(2025, 5, 13), 8.00}, {localDay(2025, 6, 11), 900.0}};
    // Holds none of the three days back, so the Tuesdays it has are averaged: (7 + 8 + 12) / 3 =
    // 9.
    const SalesHistory otherTuesdays{{localDay(2025, 5, 6), 7.00}, {localDay(2025, 5, 13), 8.00},
        {localDay(2026, 6, 2), 12.00}, {localDay(2025, 6, 11), 900.0}};
    // A Wednesday and a Monday. 16 June 2025 is 364 days before Monday 15 June 2026, yet the
    // forecast for that Monday stays 0.
    const SalesHistory noTuesday{{localDay(2025, 6, 11), 900.0}, {localDay(2025, 6, 16), 40.0}};
    // 31 March 2026, two days after the clocks went forward; its days back lie before
    // the autumn change, in summer time.
    const QDateTime afterTheChange = localDay(2026, 3, 31);
    // 1 and 8 April are 364 and 357 days back and 15 April is missing: (30 + 60) / 2 = 45.
    const SalesHistory aroundTheChange{{localDay(2025, 4, 1), 30.0}, {localDay(2025, 4, 8), 60.0}};
    struct Case {
        const char* name;
        QDateTime date;
        SalesHistory history;
        double forecast;
    };
    // In the UTC case, 23:30 on Monday 8 June is 00:30 on Tuesday 9 June in London; going by the
    // UTC date would give a Monday's 0.
    const Case cases[] = {
        {"100.00 364 back, 0.00 350 back, none 357 back", tuesday, lastYear, 50.00},
        {"the time of day plays no part", tuesday.addSecs(23 * 3600 + 59 * 60), lastYear, 50.00},
        {"a summer date given in UTC keeps its local day", QDateTime(QDate(2026, 6, 8), QTime(23, 30), Qt::UTC),
            lastYear, 50.00},
        {"none of the three: the mean of every Tuesday", tuesday, otherTuesdays, 9.00},
        {"no Tuesday at all", tuesday, noTuesday, 0},
        {"a Monday, whatever the history", localDay(2026, 6, 8), otherTuesdays, 0},
        {"a Monday with last year's Mondays", localDay(2026, 6, 15), noTuesday, 0},
        {"across the clock changes", afterTheChange, aroundTheChange, 45.00},
        {"an empty history", tuesday, {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SalesHistoryNotifier::forecastFor(c.date, c.history), c.forecast) << c.name;
}

namespace {

// Picks from `low` up to but not including `high`. RapidCheck narrows a range at small sizes, so
// the size is fixed at the nominal one to open the whole range from the first run.
int historyPick(int low, int high) { return *rc::gen::resize(rc::kNominalSize, rc::gen::inRange(low, high)); }

// A device whose store holds only the orders each run makes.
struct SalesHistoryOverAYear : SalesDevice {
    QList<QPair<QDateTime, qint64>> sold; // UTC time, pence

    void startRun()
    {
        container.reset();
        box().clear();
        shopify.clearLog();
        shopify.data().orders.clear();
        shopify.data().orderOrder.clear();
        sold.clear();
        // The refreshes of a run move the clock on, so each run sets it back.
        now = QDateTime(QDate(2026, 6, 10), QTime(12, 0));
    }

    // An order at a random moment of the local day, half of them on the 1st of its month
    // and half in the first local hour of the day, which summer time puts on the UTC day
    // before; none after now, nor at or before `after`.
    void sellOn(QDate day, const QDateTime& after = {})
    {
        if (historyPick(0, 2) == 0)
            day = QDate(day.year(), day.month(), 1);
        const QDateTime midnight(day, QTime(0, 0));
        // Measured because it varies: 23 hours on 29 March 2026 and 25 on 26 October 2025.
        const qint64 length = midnight.secsTo(QDateTime(day.addDays(1), QTime(0, 0)));
        const qint64 into = historyPick(0, 2) == 0 ? historyPick(0, 3600) : historyPick(0, int(length));
        const QDateTime at = midnight.addSecs(into).toUTC();
        // An order dropped here reaches neither the store nor `sold`, so the two stay equal.
        // Orders at or before `after` are left out because a refresh goes back only to the month
        // of a week before the newest day, and would miss one added earlier.
        if (at > now || (after.isValid() && at <= after))
            return;
        // From 0.01 to 499.99 pounds and never zero, which `heldByDay` relies on.
        const qint64 amount = historyPick(1, 50'000);
        order(at.toString(Qt::ISODate), QString::number(double(amount) / 100, 'f', 2));
        sold.append({at, amount});
    }

    // The orders' totals by local day, in pence.
    QMap<QDateTime, qint64> soldByDay() const
    {
        QMap<QDateTime, qint64> days;
        for (const auto& [at, amount] : sold)
            days[QDateTime(at.toLocalTime().date(), QTime(0, 0))] += amount;
        return days;
    }

    QMap<QDateTime, qint64> heldByDay()
    {
        QMap<QDateTime, qint64> days;
        const state::AsyncValue<SalesHistory>& state = settled(salesHistoryProvider);
        RC_ASSERT(state.isData());
        for (auto it = state.valueOrNull()->cbegin(); it != state.valueOrNull()->cend(); ++it) {
            // Days that come to nothing are left out, as `soldByDay` has no such days. Turning
            // back to pence lets the two maps be compared exactly.
            if (const qint64 amount = pence::fromPounds(it.value()); amount != 0)
                days.insert(it.key(), amount);
        }
        return days;
    }
};

} // namespace

TEST_F(SalesHistoryOverAYear, EveryOrderCountsOnceAfterTheBackFillAndAfterEveryRefresh)
{
    checkStateMachine(
        [this] {
            startRun();
            // A year of orders, both changes of the clocks inside it.
            const QDate first = now.date().addDays(-365);
            const int orders = historyPick(1, 30);
            for (int i = 0; i < orders; ++i)
                sellOn(first.addDays(historyPick(0, 366)));
            // One try on each day the clocks change, though half the time `sellOn` moves it to the
            // 1st of that month.
            sellOn(QDate(2025, 10, 26));
            sellOn(QDate(2026, 3, 29));
            startDevice();
            RC_ASSERT(heldByDay() == soldByDay());
            const int refreshes = historyPick(0, 4);
            for (int r = 0; r < refreshes; ++r) {
                const QDateTime before = now;
                // Moves on by 0 to 44 days and less than 11 hours, so a refresh may find the clock
                // on the same day or in a later month.
                now = now.addDays(historyPick(0, 45)).addSecs(historyPick(0, 3600 * 11));
                const int more = historyPick(0, 6);
                // The `+ 1` lets the new current day be picked, as the upper end is excluded, and
                // keeps the range from being empty when the date has not changed.
                for (int i = 0; i < more; ++i)
                    sellOn(before.date().addDays(historyPick(0, int(before.date().daysTo(now.date())) + 1)), before);
                await(container->notifier(salesHistoryProvider).refresh());
                // Compares the whole history and not just the new days, so an order lost or
                // counted twice where kept and fetched months meet would show.
                RC_ASSERT(heldByDay() == soldByDay());
            }
        },
        {.cases = 15, .commands = 10});
}
