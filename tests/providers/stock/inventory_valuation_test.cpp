/*
 * Checks the record of what the stock was worth on each day. Values enter through a controller, as
 * a daily snapshot or a manual entry, are stored as one document per day and kind, and come back
 * through a live list. A snapshot keeps the day's first value, whereas a manual entry replaces the
 * one before it. The tests cover one signed-in device, the stored form by itself, and two devices
 * sharing a store; as the list follows a write with a delay, they wait for it before relying on
 * it.
 */
#include "models/stock/inventory_valuation.h"
#include "platform/auth/embedded_auth_service.h"
#include "platform/crash_log.h"
#include "providers/platform_providers.h"
#include "providers/stock/inventory_valuation_providers.h"
#include "providers/store_id_provider.h"
#include "support/cloud/cloud_test_support.h"
#include "support/core/second_device.h"
#include "support/core/signed_in_store.h"
#include "support/wait.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ravelin;
using ravelin::test::await;
using ravelin::test::processUntil;

namespace {

class InventoryValuations : public test::SignedInStore {
protected:
    const InventoryValuationController& controller()
    {
        return *container->read(inventoryValuationControllerProvider);
    }
    // Keeps the live list running and waits for its first delivery.
    QList<InventoryValuation> loadedList()
    {
        // The first call subscribes and later ones reuse that subscription, which keeps the list
        // live until the fixture is destroyed.
        if (!subscription)
            subscription.emplace(container->listen(inventoryValuationsProvider, [](const auto&, const auto&) {}));
        // An expectation and not an assertion, since this function returns a value; after a
        // timeout the caller gets an empty list along with the recorded failure.
        EXPECT_TRUE(processUntil([&] { return container->read(inventoryValuationsProvider).hasValue(); }));
        return container->read(inventoryValuationsProvider).valueOr({});
    }
    // Waits because a finished write may reach the live list a little later; gives false when the
    // count is not reached in time.
    bool listHolds(int count)
    {
        return processUntil([&] { return loadedList().size() == count; });
    }
    // Reads the document itself, so a test can check the stored fields apart from the list.
    platform::DocumentSnapshot stored(const QString& id)
    {
        return await(store->get(collection("inventory_valuations/" + id)));
    }

    // Empty until loadedList is called, so a test can act before any list has been asked for.
    std::optional<state::Subscription> subscription;
};

TEST_F(InventoryValuations, WithoutAStoreNothingIsWrittenAndTheListNeverArrives)
{
    start();
    await(controller().captureDailyIfMissing(1200));
    // The subscription is held in a variable to keep the list provider running during the wait.
    const auto subscribed = container->listen(inventoryValuationsProvider, [](const auto&, const auto&) {});
    test::processFor(200);
    // Still loading and without a value, which is not the same as an empty list: a missing store
    // must not look like a shop without valuations.
    EXPECT_TRUE(container->read(inventoryValuationsProvider).isLoading());
    EXPECT_FALSE(container->read(inventoryValuationsProvider).hasValue());
    EXPECT_TRUE(await(store->get(platform::Query(collection("inventory_valuations")))).documents.isEmpty());
}

TEST_F(InventoryValuations, TheDailySnapshotIsTakenOncePerDayAndOnlyForAValueAboveZero)
{
    signIn();
    ASSERT_TRUE(loadedList().isEmpty());
    // Neither 0 nor a negative value is taken as a snapshot; a manual entry, by contrast, may be
    // 0.
    await(controller().captureDailyIfMissing(0));
    await(controller().captureDailyIfMissing(-5));
    test::processFor(100);
    EXPECT_TRUE(loadedList().isEmpty());

    await(controller().captureDailyIfMissing(1234.5));
    // The snapshot has to be in the list before the second capture, as this test is about a
    // capture that can see the day is already there.
    ASSERT_TRUE(listHolds(1));
    // The list shows today's snapshot: a second capture with another value writes nothing.
    await(controller().captureDailyIfMissing(999));
    // The document's id is the day, and its date is that day's local midnight written without a
    // zone.
    const platform::DocumentSnapshot today = stored("2025-06-02");
    ASSERT_TRUE(today.exists);
    EXPECT_EQ(today.data, (QVariantMap{{"date", "2025-06-02T00:00:00.000"}, {"atCost", 1234.5}, {"source", "autoSnapshot"}}));

    // The next day gets its own.
    now = now.addDays(1);
    await(controller().captureDailyIfMissing(1500));
    ASSERT_TRUE(listHolds(2));
    // The newest day comes last in the list.
    EXPECT_EQ(loadedList().last().id, "2025-06-03");
}

TEST_F(InventoryValuations, ACaptureBeforeTheListArrivesLeavesTheDaysFirstValue)
{
    signIn();
    await(controller().captureDailyIfMissing(800));
    // No list has been delivered to this container yet: the capture goes on to the store,
    // which keeps the day's first value.
    container->invalidate(inventoryValuationsProvider);
    await(controller().captureDailyIfMissing(950));
    // 800 and not 950: writing a snapshot does not replace one that the store already has.
    EXPECT_EQ(stored("2025-06-02").data.value("atCost").toDouble(), 800);
}

TEST_F(InventoryValuations, ManualEntriesAreTheirOwnDocumentsAndReplaceEachOtherWhole)
{
    signIn();
    await(controller().captureDailyIfMissing(700));
    // The hour is dropped: 16:45 here and 9:00 further down both belong to manual_2025-06-02. The
    // prefix keeps the entry apart from the snapshot of the same day.
    await(controller().recordManual(QDateTime(QDate(2025, 6, 2), QTime(16, 45)), QString("month end"), 650.25));
    ASSERT_TRUE(listHolds(2));
    EXPECT_EQ(stored("manual_2025-06-02").data,
        (QVariantMap{{"date", "2025-06-02T00:00:00.000"}, {"atCost", 650.25}, {"source", "manual"}, {"note", "month end"}}));

    // A second entry of the day replaces the first, its missing note included; 0 is stored.
    await(controller().recordManual(QDateTime(QDate(2025, 6, 2), QTime(9, 0)), std::nullopt, 0));
    // The list holds two entries before and after the replacement, so the wait looks at the
    // content and not just at the count.
    EXPECT_TRUE(processUntil([&] {
        const QList<InventoryValuation> list = loadedList();
        return list.size() == 2 && std::any_of(list.begin(), list.end(), [](const InventoryValuation& v) {
            return v.id == "manual_2025-06-02" && v.atCost == 0 && !v.note;
        });
    }));
    EXPECT_EQ(stored("manual_2025-06-02").data,
        (QVariantMap{{"date", "2025-06-02T00:00:00.000"}, {"atCost", 0.0}, {"source", "manual"}}));

    await(controller().remove("manual_2025-06-02"));
    ASSERT_TRUE(listHolds(1));
    EXPECT_EQ(loadedList().first().id, "2025-06-02");
}

TEST_F(InventoryValuations, AnUnreadableValuationIsLeftOutAndNamedOnceWhileTheOthersShow)
{
    signIn();
    await(controller().recordManual(QDateTime(QDate(2025, 5, 31), QTime(0, 0)), QString("May"), 900));
    // Written straight to the store, as the controller takes a real date and could not produce
    // this one.
    await(store->set(collection("inventory_valuations/broken"), {{"date", "the spring"}, {"atCost", 12.0}}));
    await(controller().captureDailyIfMissing(700));
    // The entry for 31 May and the snapshot of 2 June make two; the broken document is not
    // counted.
    ASSERT_TRUE(listHolds(2));
    EXPECT_TRUE(container->read(inventoryValuationsProvider).isData()) << "the list never fails for one document";
    // A further entry causes the list to be delivered again, so a count of one in the log shows
    // that the broken document is not named at each delivery.
    await(controller().recordManual(QDateTime(QDate(2025, 6, 1), QTime(0, 0)), std::nullopt, 800));
    ASSERT_TRUE(listHolds(3));
    const QString log = platform::CrashLog::readOrNull().value_or(QString());
    EXPECT_EQ(log.count("inventory_valuations: the valuation broken is left out"), 1) << log.toStdString();
}

TEST_F(InventoryValuations, DaysFollowTheLocalCalendar)
{
    signIn();
    // 00:30 on a summer day in London is 23:30 UTC of the day before.
    now = QDateTime(QDate(2026, 7, 1), QTime(0, 30));
    await(controller().captureDailyIfMissing(100));
    const platform::DocumentSnapshot snapshot = stored("2026-07-01");
    ASSERT_TRUE(snapshot.exists);
    EXPECT_EQ(snapshot.data.value("date"), "2026-07-01T00:00:00.000");
    EXPECT_FALSE(stored("2026-06-30").exists);
}

TEST(InventoryValuationRecord, StoredFormsAndDayKeys)
{
    struct Case {
        const char* name;
        QVariantMap map;
        InventoryValuationSource source;
        double atCost;
    };
    const QString date = "2026-03-31T00:00:00.000";
    // A missing or unknown source is read as manual, a missing cost as 0, and whole numbers as
    // doubles.
    const Case cases[] = {
        {"no source", {{"date", date}, {"atCost", 12.5}}, InventoryValuationSource::manual, 12.5},
        {"unknown source", {{"date", date}, {"atCost", 3}, {"source", "nightly"}}, InventoryValuationSource::manual, 3},
        {"snapshot, no atCost", {{"date", date}, {"source", "autoSnapshot"}}, InventoryValuationSource::autoSnapshot, 0},
        {"whole number", {{"date", date}, {"atCost", qint64(40)}, {"source", "manual"}}, InventoryValuationSource::manual, 40},
    };
    for (const Case& c : cases) {
        const InventoryValuation read = InventoryValuation::fromMap("2026-03-31", c.map);
        EXPECT_EQ(read.source, c.source) << c.name;
        EXPECT_EQ(read.atCost, c.atCost) << c.name;
        EXPECT_EQ(read.date, QDateTime(QDate(2026, 3, 31), QTime(0, 0))) << c.name;
        // The id is the one passed in; the map does not carry it.
        EXPECT_EQ(read.id, "2026-03-31") << c.name;
    }
    // Unlike the cost and the source, the date has no fallback.
    EXPECT_THROW(InventoryValuation::fromMap("x", {{"atCost", 1}}), Error);

    EXPECT_EQ(InventoryValuation::dateKey(QDateTime(QDate(2026, 1, 5), QTime(23, 59))), "2026-01-05");
    // The year is padded to four digits, so keys have one length and sort as text in date order.
    EXPECT_EQ(InventoryValuation::dateKey(QDateTime(QDate(987, 3, 4), QTime(12, 0))), "0987-03-04");
    EXPECT_EQ(InventoryValuation::manualId(QDateTime(QDate(2026, 3, 31), QTime(8, 0))), "manual_2026-03-31");
    // The time is turned to local before the day is taken: 23:30 UTC on 30 June is 00:30 on 1 July
    // in London.
    EXPECT_EQ(InventoryValuation::dateKey(QDateTime(QDate(2026, 6, 30), QTime(23, 30), Qt::UTC)), "2026-07-01");
    // An empty note is not stored.
    EXPECT_FALSE((InventoryValuation{.id = "manual_2026-03-31", .date = {}, .note = QString()}).toMap().contains("note"));
}

enum class ValuationBackend { Local, Cloud };

// Two devices of the shop on one store, each capturing the day's snapshot before its
// list has shown the other's.
class InventoryValuationTwoDevices : public ::testing::TestWithParam<ValuationBackend> {
protected:
    static inline const QString kStoreId = QStringLiteral("kestrel_myshopify_com");

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        platform::CrashLog::init();
        if (GetParam() == ValuationBackend::Cloud)
            cloud = test::makeFakeFirestore(dir.path());
    }
    // Both devices are stopped while the cloud fake and the directory they work on still exist.
    void TearDown() override
    {
        b.stop();
        a.stop();
    }

    state::ProviderContainer& device(test::SecondDevice& slot, const QString& deviceId)
    {
        // Each call makes a store instance of its own; what the devices share is the file or the
        // fake cloud behind it.
        const auto store = test::deviceStore(dir.filePath("store.sqlite"), cloud.get(), std::chrono::milliseconds(200));
        // Both devices get the same fixed clock, so they agree on which day it is.
        return slot.start({store, kStoreId, [] { return QDateTime(QDate(2026, 3, 31), QTime(9, 15)); }, nullptr, {},
            {state::overrideWithValue(listenerStoreIdProvider, kStoreId),
                state::overrideWithValue<std::shared_ptr<platform::AuthService>>(authServiceProvider,
                    std::make_shared<platform::EmbeddedAuthService>(dir.filePath("auth.sqlite"), deviceId))}});
    }
    // Gives nullopt both while the list is loading and when it lacks the day, so it can be polled
    // until the snapshot appears.
    static std::optional<InventoryValuation> today(state::ProviderContainer& container)
    {
        const QList<InventoryValuation> list = container.read(inventoryValuationsProvider).valueOr({});
        const auto it = std::find_if(list.begin(), list.end(), [](const InventoryValuation& v) { return v.id == "2026-03-31"; });
        return it == list.end() ? std::nullopt : std::optional<InventoryValuation>(*it);
    }

    // Members are destroyed in reverse order, so the directory and the cloud have to stay declared
    // above the devices that use them.
    QTemporaryDir dir;
    std::unique_ptr<fakes::FakeFirestore> cloud;
    test::SecondDevice a;
    test::SecondDevice b;
};

TEST_P(InventoryValuationTwoDevices, TheDaysFirstCaptureStandsOnBoth)
{
    state::ProviderContainer& onA = device(a, "device-1");
    state::ProviderContainer& onB = device(b, "device-2");
    // Neither device has its list when it captures.
    await(onA.read(inventoryValuationControllerProvider)->captureDailyIfMissing(1000));
    // B cannot know of A's snapshot from a list, so it is the store that turns 1400 away and keeps
    // 1000.
    await(onB.read(inventoryValuationControllerProvider)->captureDailyIfMissing(1400));
    // The handles keep both lists live to the end of the test.
    const auto keepA = onA.listen(inventoryValuationsProvider, [](const auto&, const auto&) {});
    const auto keepB = onB.listen(inventoryValuationsProvider, [](const auto&, const auto&) {});
    ASSERT_TRUE(processUntil([&] { return today(onA) && today(onB); }, 10000));
    EXPECT_EQ(today(onA)->atCost, 1000);
    EXPECT_EQ(today(onB)->atCost, 1000);
    EXPECT_EQ(onB.read(inventoryValuationsProvider).valueOr({}).size(), 1);

    // A manual entry is a plain set: the later one stands.
    await(onB.read(inventoryValuationControllerProvider)->recordManual(QDateTime(QDate(2026, 3, 31), QTime(18, 0)), QString("B"), 1300));
    // 18:00 and 18:05 fall on one day and so share one document; A's write is made after B's has
    // finished.
    await(onA.read(inventoryValuationControllerProvider)->recordManual(QDateTime(QDate(2026, 3, 31), QTime(18, 5)), QString("A"), 1350));
    EXPECT_TRUE(processUntil([&] {
        const QList<InventoryValuation> list = onB.read(inventoryValuationsProvider).valueOr({});
        // Snapshot and manual entry have the same date, and the manual one is listed after the
        // snapshot.
        return list.size() == 2 && list.last().note == "A" && list.last().atCost == 1350;
    }, 10000));
}

INSTANTIATE_TEST_SUITE_P(Backends, InventoryValuationTwoDevices,
    ::testing::Values(ValuationBackend::Local, ValuationBackend::Cloud),
    [](const ::testing::TestParamInfo<ValuationBackend>& info) {
        return info.param == ValuationBackend::Local ? "Local" : "Cloud";
    });

} // namespace
