/*
 * Runs the sales monitor against the fake store and checks which orders become alerts, when it
 * polls, and what a failure or a setting change leaves behind. A typical test places sales,
 * enables the monitor, which brings its first poll, and waits with polled() for a given number of
 * polls to end. Later polls come from moving time on or from the application becoming active. The
 * checks then read the monitor's state and the searches logged by the store, so a poll must have
 * ended before its result is looked at.
 */
#include "providers/sales/monitor_shop.h"

#include "providers/people/shop_hours_provider.h"

#include <QGuiApplication>

using namespace ravelin;
using namespace ravelin::test;

namespace {

using SalesMonitorTest = MonitorShop;

TEST_F(SalesMonitorTest, DisabledItAsksNothingAndCountsNothing)
{
    sale({line("Kestrel Gin", product("Kestrel Gin", 3))}, shop);
    state::ProviderContainer& c = startDevice(a);
    // The read brings the monitor into being, so the silence below comes from its being off and
    // not from nobody having asked for it.
    c.read(salesMonitorProvider);
    processFor(200);
    // An hour is longer than both the 120 s wait within shop hours and the 1800 s wait outside
    // them, so an enabled monitor would have polled by now.
    advance(3600);
    processFor(100);
    EXPECT_EQ(requests("GetOrdersSince"), 0);
    EXPECT_TRUE(a.state().alerts.isEmpty());
    EXPECT_EQ(c.read(unreadAlertCountProvider), 0);
}

TEST_F(SalesMonitorTest, TheFirstPollLooksBackToMidnightOrByTheHoursSet)
{
    struct Case {
        const char* name;
        qint64 hours;
        const char* since;
    };
    // The clock stands at 09:30 in London, which is 08:30 UTC in June. Midnight there is 23:00 UTC
    // the day before, 8 hours back is 00:30 UTC, and 1000 hours is cut to a week of 168, giving 3
    // June at 08:30 UTC.
    for (const Case& c : {Case{"today", 0, "created_at:>2026-06-09T23:00:00Z"}, Case{"8 hours", 8, "created_at:>2026-06-10T00:30:00Z"},
             Case{"past the week held to it", 1000, "created_at:>2026-06-03T08:30:00Z"}}) {
        SCOPED_TRACE(c.name);
        Device d;
        // The cases share one store, so its log is emptied for search(0) to be the first search of
        // this case.
        store.clearLog();
        startDevice(d, [&](state::ProviderContainer& x) { x.notifier(salesMonitorLookbackProvider).set(c.hours); });
        enable(d.container());
        ASSERT_TRUE(polled(d, 1));
        EXPECT_EQ(search(0), c.since);
        d.slot.stop();
    }
}

TEST_F(SalesMonitorTest, OnlyTheFiftyNewestOfTheWindowBecomeAlertsAtFirstAndALaterFullPageReadsOn)
{
    const QString gin = product("Kestrel Gin", 40);
    // The age falls from 200 to 141 as the loop runs, so the last order placed, #1060, is the
    // newest. The fifty newest reach down to #1011, and the ten older ones get no alert.
    for (int i = 0; i < 60; ++i)
        sale({line("Kestrel Gin", gin)}, shop, true, 200 - i);
    enable(startDevice(a));
    ASSERT_TRUE(polled(a, 1));
    ASSERT_EQ(a.state().alerts.size(), 50);
    EXPECT_EQ(a.state().alerts.first().orderName, "#1060") << "newest first";
    EXPECT_EQ(a.state().alerts.last().orderName, "#1011");
    EXPECT_EQ(a.sounds->played.size(), 1u) << "one sound for the poll";

    // A busy half hour brings more than a page: every one of them is read.
    for (int i = 0; i < 70; ++i)
        sale({line("Kestrel Gin", gin)}, shop, true, -1);
    now = now.addSecs(60);
    advance(120);
    ASSERT_TRUE(polled(a, 2));
    // 50 kept from the first poll and 70 new ones: the limit of fifty holds for the first look
    // back, not for later polls.
    EXPECT_EQ(a.state().alerts.size(), 120);
}

TEST_F(SalesMonitorTest, AnOrderIsTheShopsOnlyForTheLinesShippedFromTheShop)
{
    const QString gin = product("Kestrel Gin", 4);
    const QString rum = product("Spiced Rum", 2);
    // The argument after the lines is where the order ships from. The warehouse gives no alert, no
    // location at all keeps every line, and the shop keeps just the lines that ship from it.
    const QString fromWarehouse = sale({line("Kestrel Gin", gin)}, warehouse);
    const QString noFulfilment = sale({line("Kestrel Gin", gin, 2), line("Gift wrap", {})}, {});
    const QString custom = sale({line("Spiced Rum", rum), line("Engraving", {})}, shop);
    enable(startDevice(a));
    ASSERT_TRUE(polled(a, 1));

    EXPECT_EQ(alertOf(a, fromWarehouse), nullptr);
    const SaleAlert* all = alertOf(a, noFulfilment);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->items.size(), 2);
    EXPECT_EQ(all->items[0].shopStock, 4);
    EXPECT_EQ(all->items[1].shopStock, -1) << "a line without a variant";
    const SaleAlert* shopOnly = alertOf(a, custom);
    ASSERT_NE(shopOnly, nullptr);
    ASSERT_EQ(shopOnly->items.size(), 1) << "a custom line never ships from a location";
    EXPECT_EQ(shopOnly->items[0].title, "Spiced Rum");
    EXPECT_EQ(shopOnly->total, 21.5);
    EXPECT_TRUE(shopOnly->isOnline);

    // Polled again, nothing is raised twice and the warehouse's order stays unseen.
    now = now.addSecs(120);
    advance(120);
    ASSERT_TRUE(polled(a, 2));
    EXPECT_EQ(a.state().alerts.size(), 2);
}

TEST_F(SalesMonitorTest, TheShopStockComesFromTheStoreThenTheCatalogueElseIsUnknown)
{
    const QString stocked = product("Kestrel Gin", 3);
    // Without a stock figure the product has no level at the shop, which counts as 0. That differs
    // from -1, which means the stock is not known and must not be read as a quantity.
    const QString notAtShop = product("Spiced Rum");
    const QString unknown = QStringLiteral("gid://shopify/ProductVariant/999999");
    startDevice(a);
    loadCatalogue(a);
    const QString order = sale({line("Kestrel Gin", stocked), line("Spiced Rum", notAtShop), line("Old stock", unknown)}, {});
    enable(a.container());
    ASSERT_TRUE(polled(a, 1));
    const SaleAlert* alert = alertOf(a, order);
    ASSERT_NE(alert, nullptr);
    ASSERT_EQ(alert->items.size(), 3);
    EXPECT_EQ(alert->items[0].shopStock, 3);
    EXPECT_EQ(alert->items[1].shopStock, 0) << "in the catalogue without a shop level";
    EXPECT_EQ(alert->items[2].shopStock, -1) << "in neither";
}

TEST_F(SalesMonitorTest, SettingTheShopLocationFillsTheUnknownStocks)
{
    const QString gin = product("Kestrel Gin", 6);
    const QString order = sale({line("Kestrel Gin", gin)}, {});
    state::ProviderContainer& c = startDevice(a);
    // With no shop location there is no place to look up the stock for, so the alert is still
    // raised but its stock stays at -1.
    c.notifier(shopLocationIdProvider).set(std::nullopt);
    enable(c);
    ASSERT_TRUE(polled(a, 1));
    ASSERT_NE(alertOf(a, order), nullptr);
    EXPECT_EQ(alertOf(a, order)->items[0].shopStock, -1);
    c.notifier(shopLocationIdProvider).set(shop);
    // The alert has to stay in the list while its stock is filled in, as the condition looks it up
    // and uses it on each pass.
    ASSERT_TRUE(processUntil([&] { return alertOf(a, order)->items[0].shopStock == 6; }));
}

TEST_F(SalesMonitorTest, PollsFollowTheShopHoursAndAreHeldToThirtySecondsApart)
{
    struct Case {
        const char* name;
        QTime at;
        qint64 inHours;
        int waited;
        bool hoursSet = true;
    };
    // Shop hours matter only once they are set: at 18:00 the wait is 120 s without them and 1800 s
    // with them. Within hours the stored value is used as it is down to 30 s, so 45 stays 45 and 0
    // becomes 30.
    for (const Case& c : {Case{"outside, no hours set: as in hours", QTime(18, 0), 120, 120, false},
             Case{"in hours", QTime(9, 30), 120, 120}, Case{"outside", QTime(18, 0), 120, 1800},
             Case{"a stored 45 s", QTime(9, 30), 45, 45}, Case{"0 held to 30 s", QTime(9, 30), 0, 30}}) {
        SCOPED_TRACE(c.name);
        Device d;
        now = QDateTime(QDate(2026, 6, 10), c.at);
        store.clearLog();
        startDevice(d, [&](state::ProviderContainer& x) {
            x.notifier(salesMonitorIntervalProvider).set(c.inHours);
            // A Wednesday, 09:00 to 17:00 as set by the owner.
            if (c.hoursSet)
                x.notifier(shopHoursConfigProvider).setDayEnd(3, 17 * 60);
        });
        enable(d.container());
        ASSERT_TRUE(polled(d, 1));
        // Stopping one second short and then adding that second pins the wait from both sides, so
        // a poll that comes early fails as surely as one that comes late.
        advance(c.waited - 1);
        processFor(50);
        EXPECT_EQ(requests("GetOrdersSince"), 1);
        advance(1);
        ASSERT_TRUE(polled(d, 2));
        EXPECT_EQ(d.container().read(salesMonitorIntervalProvider), c.inHours) << "the stored value stays";
        d.slot.stop();
    }
}

TEST_F(SalesMonitorTest, AnOrderTakenWhileAPollWaitsIsFetchedByTheNext)
{
    const QString gin = product("Kestrel Gin", 5);
    QString late;
    // The hook runs after the store has worked out its answer, so the sale exists before the first
    // poll ends but is not in its result. The isEmpty() check keeps later polls from placing
    // another one.
    store.onOperation(QStringLiteral("GetOrdersSince"), fakes::FakeShopifyStore::Phase::After, [&] {
        if (late.isEmpty())
            late = sale({line("Kestrel Gin", gin)}, shop, true, 0);
    });
    enable(startDevice(a));
    ASSERT_TRUE(polled(a, 1));
    EXPECT_EQ(alertOf(a, late), nullptr);
    now = now.addSecs(5);
    advance(120);
    // The late sale carries the time of the first poll, so the second search must reach back to
    // that moment and not just to when the first answer arrived.
    ASSERT_TRUE(polled(a, 2));
    EXPECT_NE(alertOf(a, late), nullptr);
}

TEST_F(SalesMonitorTest, AFailedPollShowsItsErrorAndKeepsTheAlerts)
{
    const QString first = sale({line("Kestrel Gin", product("Kestrel Gin", 2))}, shop);
    enable(startDevice(a));
    ASSERT_TRUE(polled(a, 1));
    ASSERT_EQ(a.state().alerts.size(), 1);
    const QDateTime checked = *a.state().lastChecked;
    store.inject({.kind = fakes::FakeShopifyStore::Fault::Kind::GraphqlErrors, .match = "GetOrdersSince", .messages = {"Internal error"}});
    now = now.addSecs(120);
    advance(120);
    // A failed poll counts as ended too, which is why the wait is for 2. Its failure leaves
    // lastChecked at the time of the last poll that succeeded.
    ASSERT_TRUE(polled(a, 2));
    ASSERT_TRUE(a.state().error.has_value());
    EXPECT_TRUE(a.state().error->contains("Internal error")) << a.state().error->toStdString();
    EXPECT_EQ(a.state().alerts.size(), 1);
    EXPECT_EQ(a.state().lastChecked, checked);
    // The next poll runs as usual and clears it.
    now = now.addSecs(120);
    advance(120);
    ASSERT_TRUE(polled(a, 3));
    EXPECT_FALSE(a.state().error.has_value());
    EXPECT_NE(alertOf(a, first), nullptr);
}

TEST_F(SalesMonitorTest, AReturnToTheWindowPollsAtMostOnceAMinute)
{
    enable(startDevice(a));
    ASSERT_TRUE(polled(a, 1));
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app)
        GTEST_SKIP() << "no window system";
    // This return polls although the first poll has only just ended: the minute is counted between
    // returns, not from any earlier poll.
    emit app->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(polled(a, 2));
    now = now.addSecs(20);
    emit app->applicationStateChanged(Qt::ApplicationActive);
    processFor(200);
    EXPECT_EQ(a.pollsEnded, 2);
    // 20 + 45 = 65 s since the return that polled. The return in between was passed over and did
    // not start the minute again, or 45 s would be too short.
    now = now.addSecs(45);
    emit app->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_TRUE(polled(a, 3));
}

TEST_F(SalesMonitorTest, ASettingChangeStartsAgainWithNoAlerts)
{
    sale({line("Kestrel Gin", product("Kestrel Gin", 2))}, shop);
    state::ProviderContainer& c = startDevice(a);
    enable(c);
    ASSERT_TRUE(polled(a, 1));
    ASSERT_EQ(a.state().alerts.size(), 1);
    c.notifier(salesMonitorLookbackProvider).set(2);
    // Checked without processing any events: the alerts are gone as soon as the setting is
    // written, before the new poll has an answer.
    EXPECT_TRUE(a.state().alerts.isEmpty());
    ASSERT_TRUE(polled(a, 2));
    EXPECT_EQ(a.state().alerts.size(), 1) << "looked back again";
    EXPECT_EQ(search(1), "created_at:>2026-06-10T06:30:00Z");
}

} // namespace
