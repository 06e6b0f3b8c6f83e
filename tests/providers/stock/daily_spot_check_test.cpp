/*
 * Covers the making of one spot check per enabled location and day, the refilling of an empty one,
 * and the settings behind both. A test sets the clock and the stock, saves a configuration, runs
 * ensureTodaySpotChecks on a device, and then reads the sessions back through a store of its own.
 * Checks are told apart by location and local date, and the id of a made check follows from those
 * two, which lets several devices arrive at the same record.
 */
#include "providers/online_store/inventory_providers.h"
#include "providers/stock/daily_spot_check_provider.h"
#include "providers/stock/spot_check_config_provider.h"
#include "providers/stock/stock_take_fixture.h"
#include "providers/stock/stock_take_sessions_provider.h"
#include "repositories/stock/firestore_stock_take_repository.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

// Tuesday 3 June 2025.
const QDateTime kTuesday(QDate(2025, 6, 3), QTime(10, 0));

struct DailySpotCheckTest : StockTakeShop {
    // A separate store instance on the shop's data, so that assertions see what was saved and not
    // what a device holds in memory.
    FirestoreStockTakeRepository records{newStore(), kStoreId};

    // Days are numbered from Monday as 1, so the default leaves out 7, Sunday; the Sunday row of
    // the table below depends on it.
    void enable(const QStringList& locations, qint64 itemCount = 10, QList<int> days = {1, 2, 3, 4, 5, 6})
    {
        SpotCheckConfig config;
        config.enabledLocationIds = locations;
        config.itemCount = int(itemCount);
        config.enabledDays = std::move(days);
        await(records.mergeSpotCheck(config.toMap()));
    }
    QList<StockTakeSession> spotChecksAt(const QString& location)
    {
        QList<StockTakeSession> out;
        for (const StockTakeSession& s : await(records.getSessions())) {
            if (s.type == StockTakeType::spotCheck && s.locationId == location)
                out.append(s);
        }
        return out;
    }
    // A spot check made earlier, with that many items.
    StockTakeSession prior(const QString& location, QDateTime started, qint64 items, const QString& name = "Earlier",
        StockTakeStatus status = StockTakeStatus::inProgress)
    {
        // The session's count and the list stored with it both come from the same number, so 0
        // gives a check that exists but holds no items.
        StockTakeSession s =
            StockTakeSession::create({}, location, name, items, StockTakeType::spotCheck, std::move(started));
        s.status = status;
        QList<StockTakeItem> list;
        for (qint64 n = 1; n <= items; ++n) {
            StockTakeItem item;
            item.variantId = item.productId = item.inventoryItemId = QStringLiteral("earlier-%1").arg(n);
            item.productTitle = item.variantTitle = QStringLiteral("Earlier %1").arg(n);
            item.updatedAt = s.startedAt;
            list.append(item);
        }
        await(records.createSession(s, list));
        return s;
    }
    void run(StockTakeDevice& device) { await(device.container->notifier(dailySpotCheckProvider).ensureTodaySpotChecks()); }
    // Reading the provider starts the load. A failed assertion here ends this helper but not the
    // test that called it.
    void locationsLoaded(StockTakeDevice& device)
    {
        device.container->read(locationsProvider);
        ASSERT_TRUE(processUntil([&] { return device.container->read(locationsProvider).hasValue(); }));
    }
};

} // namespace

TEST_P(DailySpotCheckTest, EachEnabledLocationGetsOneCheckADayWhereOneIsDue)
{
    // None means no check on that day, Kept that an earlier one of the day stays as it was, and
    // Made that the run created one and opened it in the engine.
    enum Outcome { None, Kept, Made };
    struct Row {
        const char* name;
        QString location;
        std::function<void(const QString&)> before;
        QDateTime at;
        Outcome outcome;
        qint64 items = 0;
        QString shownName = {};
    };
    const QString unknown = QStringLiteral("gid://shopify/Location/999");
    // The stock set up below picks rows by position (0, 4, 6 and 7), so a row added or moved here
    // has to be matched there.
    const QList<Row> rows{
        {"three in stock of ten asked", store.addLocation("Cellar"), {}, kTuesday, Made, 3, "Cellar"},
        {"a Sunday with the default days", store.addLocation("Sunday Shop"), {}, kTuesday.addDays(5), None},
        {"yesterday's check still in progress", store.addLocation("Slow Shop"),
            [&](const QString& l) { prior(l, kTuesday.addDays(-1), 3); }, kTuesday, None},
        {"today's check holds items", store.addLocation("Done Shop"),
            [&](const QString& l) { prior(l, kTuesday.addSecs(-3600), 2); }, kTuesday, Kept, 2, "Earlier"},
        {"today's empty check is made again, named after the store's location", store.addLocation("Late Shop"),
            [&](const QString& l) { prior(l, kTuesday.addSecs(-3600), 0, "gid://shopify/Location/old"); }, kTuesday,
            Made, 3, "Late Shop"},
        {"nothing in stock", store.addLocation("Empty Shop"), {}, kTuesday, Made, 0, "Empty Shop"},
        {"a draft product with stock", store.addLocation("Draft Shop"), {}, kTuesday, Made, 1, "Draft Shop"},
        {"named after an earlier session", store.addLocation("Renamed"),
            [&](const QString& l) { prior(l, kTuesday.addDays(-3), 2, "Front of House", StockTakeStatus::completed); },
            kTuesday, Made, 3, "Front of House"},
        {"a location the store does not list", unknown, {}, kTuesday, Made, 0, unknown},
    };
    // Three variants in stock at the cellar, the late shop and the renamed one; a draft
    // product alone at the draft shop; nothing anywhere else.
    for (int i = 0; i < 3; ++i) {
        // The same three variants are stocked at each of the three locations, which gives the 3
        // items those rows expect although 10 are asked for.
        const QString v = addVariant(QStringLiteral("Rare Malt %1").arg(i), 0);
        for (const qsizetype r : {0, 4, 7})
            store.stock(itemOf(v), rows[r].location, 2);
    }
    store.stock(itemOf(addVariant("Draft Liqueur", 0, "9.00", 0, "DRAFT")), rows[6].location, 1);
    // The local variable hides the fixture's method of the same name, hence the explicit this.
    auto device = this->device("device-a");
    locationsLoaded(*device);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.before)
            row.before(row.location);
        // Taken after the row's own preparation, so a None row can show that the run left the
        // earlier sessions unchanged.
        const QList<StockTakeSession> earlier = spotChecksAt(row.location);
        now = row.at;
        // One location at a time: the run of a row does not make checks for the other rows'
        // locations.
        enable({row.location});
        run(*device);
        QList<StockTakeSession> today;
        for (const StockTakeSession& s : spotChecksAt(row.location)) {
            // Keeps yesterday's check at the slow shop, or one from three days before, from being
            // counted as today's.
            if (s.startedOnDayOf(row.at))
                today.append(s);
        }
        if (row.outcome == None) {
            EXPECT_TRUE(today.isEmpty());
            EXPECT_EQ(spotChecksAt(row.location), earlier);
            continue;
        }
        // For the late shop this also shows that the empty check was replaced and not joined by a
        // second one.
        ASSERT_EQ(today.size(), 1);
        EXPECT_EQ(today[0].totalItemCount, row.items);
        EXPECT_EQ(await(records.getItems(today[0].id)).size(), row.items);
        EXPECT_EQ(today[0].locationName, row.shownName);
        if (row.outcome == Made) {
            // The expected id is worked out from the location and the date alone, with nothing
            // random in it.
            EXPECT_EQ(today[0].id, StockTakeActiveNotifier::spotCheckSessionId(row.location, row.at.date()));
            EXPECT_EQ(device->held().session.id, today[0].id); // opened in the engine
        }
    }
    // With no location enabled, nothing is made on any day.
    enable({});
    const qsizetype all = await(records.getSessions()).size();
    run(*device);
    EXPECT_EQ(await(records.getSessions()).size(), all);
    // The list the screens read was read again after the run.
    EXPECT_EQ(device->container->read(stockTakeSessionsProvider).valueOr({}).size(), all);
}

TEST_P(DailySpotCheckTest, AnEmptyCatalogueMakesNothingAndRegeneratingFillsAnEmptyCheck)
{
    for (int i = 0; i < 12; ++i)
        addVariant(QStringLiteral("Malt %1").arg(i), 1);
    now = kTuesday;
    enable({shop});
    // This device shares the store but has no products. That differs from the "nothing in stock"
    // row above, where the catalogue is known and a check with 0 items is made.
    auto empty = std::make_unique<StockTakeDevice>(newStore(), "device-e", client, Catalogue(), clock);
    run(*empty);
    EXPECT_TRUE(spotChecksAt(shop).isEmpty());

    // An empty check opened on a device without the catalogue, then filled on one with.
    await(empty->engine().createSpotCheckSession(10, shop, "Shop Floor"));
    // Asking the engine directly does create the session, with no items in it.
    EXPECT_EQ(empty->held().totalCount(), 0);
    // Without a catalogue there is nothing to fill the check from, and that is reported as an
    // error.
    EXPECT_THROW(await(empty->engine().regenerateSpotCheckItems()), Error);
    auto device = this->device("device-a");
    device->open(empty->held().session.id);
    await(device->engine().regenerateSpotCheckItems());
    // The catalogue has 12 variants and the check asked for 10, so it is filled to the number
    // asked. The items held, the session's own count and the stored records must agree on it.
    EXPECT_EQ(device->held().totalCount(), 10);
    EXPECT_EQ(device->held().session.totalItemCount, 10);
    EXPECT_EQ(await(records.getItems(device->held().session.id)).size(), 10);
    EXPECT_EQ(spotChecksAt(shop).value(0).totalItemCount, 10);

    // A full stock take is left alone.
    await(device->engine().createSession({}, shop, "Shop Floor", StockTakeType::full, 20, false));
    const StockTakeSession full = device->held().session;
    await(device->engine().regenerateSpotCheckItems());
    EXPECT_EQ(device->held().session, full);
    EXPECT_EQ(await(records.getItems(full.id)).size(), 12);
}

TEST_P(DailySpotCheckTest, TwoDevicesAtOnceOrTwiceOnOneMakeOneCheckPerLocationAndDay)
{
    // Four variants for a check of three, so the limit and not the stock decides the count.
    for (int i = 0; i < 4; ++i)
        addVariant(QStringLiteral("Malt %1").arg(i), 2, "10.00", 2);
    now = kTuesday;
    enable({shop, bar}, 3);
    auto a = device("device-a");
    auto b = device("device-b");
    // All three runs are started before any is awaited, so they overlap: one on each device, and a
    // second on A while its first is under way.
    auto first = a->container->notifier(dailySpotCheckProvider).ensureTodaySpotChecks();
    auto second = b->container->notifier(dailySpotCheckProvider).ensureTodaySpotChecks();
    auto again = a->container->notifier(dailySpotCheckProvider).ensureTodaySpotChecks();
    await(std::move(first));
    await(std::move(second));
    await(std::move(again));
    for (const QString& location : {shop, bar}) {
        const QList<StockTakeSession> checks = spotChecksAt(location);
        // A check made twice would show here as a second session, and items written twice as a
        // count above 3.
        ASSERT_EQ(checks.size(), 1);
        EXPECT_EQ(checks[0].totalItemCount, 3);
        EXPECT_EQ(await(records.getItems(checks[0].id)).size(), 3);
    }
    // Each device holds the last check its run made or found being made, the other's when
    // that one made it first; a run that found a check already listed passes it by, so
    // which of today's two a device holds depends on how the runs fell.
    const QStringList todays = {spotChecksAt(shop)[0].id, spotChecksAt(bar)[0].id};
    EXPECT_EQ(a->held().session.id, spotChecksAt(bar)[0].id);
    EXPECT_TRUE(todays.contains(b->held().session.id)) << qPrintable(b->held().session.id);
    EXPECT_EQ(b->held().totalCount(), 3);
}

TEST_P(DailySpotCheckTest, TodaysChecksAreThoseOfTheLocalDate)
{
    now = QDateTime(QDate(2025, 6, 3), QTime(12, 0));
    // At noon both of these lie about twelve hours back, 11:55 and 12:05, so a span of hours would
    // hardly tell them apart; the calendar date does.
    prior(shop, QDateTime(QDate(2025, 6, 3), QTime(0, 5)), 1);
    prior(bar, QDateTime(QDate(2025, 6, 2), QTime(23, 55)), 1);
    // Started today at the same shop, but a full stock take must not count among the spot checks.
    await(records.createSession(StockTakeSession::create({}, shop, "Shop", 0, StockTakeType::full, now), {}));
    auto device = this->device("device-a");
    ASSERT_TRUE(processUntil([&] { return device->container->read(stockTakeSessionsProvider).isData(); }));
    const StockTakeSessions today = device->container->read(todaySpotChecksProvider);
    ASSERT_EQ(today.size(), 1);
    EXPECT_EQ(today[0].locationId, shop);
    // Active means in progress whatever the day, so yesterday's check at the bar is included.
    EXPECT_EQ(device->container->read(activeSpotChecksProvider).size(), 2);

    // The settings: the count is held to 1..50, and a whole save writes each field.
    SpotCheckConfigNotifier& config = device->container->notifier(spotCheckConfigProvider);
    // The settings load on their own; the wait makes sure there is a value before they are changed
    // and, at the end, dereferenced.
    ASSERT_TRUE(processUntil([&] { return device->container->read(spotCheckConfigProvider).has_value(); }));
    for (const auto& [typed, saved] : {std::pair{0, 1}, {75, 50}, {12, 12}}) {
        await(config.setItemCount(typed));
        EXPECT_EQ(await(records.getSpotCheckConfig()).itemCount, saved);
    }
    SpotCheckConfig whole;
    whole.enabledLocationIds = {bar};
    whole.itemCount = 5;
    // Given out of order on purpose: the days come back sorted, both from the store and from the
    // device's own state.
    whole.enabledDays = {7, 6};
    await(config.save(whole));
    const SpotCheckConfig read = await(records.getSpotCheckConfig());
    EXPECT_EQ(read.enabledLocationIds, QStringList{bar});
    EXPECT_EQ(read.itemCount, 5);
    EXPECT_EQ(read.enabledDays, (QList<int>{6, 7}));
    EXPECT_EQ(device->container->read(spotCheckConfigProvider)->enabledDays, (QList<int>{6, 7}));
}

INSTANTIATE_TEST_SUITE_P(Backends, DailySpotCheckTest, ::testing::Values(Backend::Local), backendName);
