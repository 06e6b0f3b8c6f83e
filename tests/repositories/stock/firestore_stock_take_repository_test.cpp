#include "providers/stock/stock_take_fixture.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "repositories/stock/stock_take_item_watch.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QThreadPool>

#include <memory>

using namespace ravelin;
using namespace ravelin::test;

namespace {

struct StockTakeRepositoryTest : StockTakeShop {
    std::shared_ptr<platform::DocumentStore> documents = newStore(std::chrono::milliseconds(100));
    FirestoreStockTakeRepository repository{documents, kStoreId};
    QDateTime started = QDateTime(QDate(2025, 6, 2), QTime(9, 0));

    StockTakeItem item(int n, qint64 expected = 3)
    {
        StockTakeItem i;
        i.variantId = QStringLiteral("gid://shopify/ProductVariant/%1").arg(n);
        i.productId = QStringLiteral("gid://shopify/Product/%1").arg(n);
        i.productTitle = QStringLiteral("Product %1").arg(n);
        i.variantTitle = QStringLiteral("Default Title");
        i.inventoryItemId = QStringLiteral("gid://shopify/InventoryItem/%1").arg(n);
        i.expectedQty = expected;
        i.updatedAt = started;
        return i;
    }
    // The item as counted on one device at the session's start.
    StockTakeItem counted(int n, qint64 quantity)
    {
        StockTakeItem i = item(n);
        i.status = StockTakeItemStatus::counted;
        i.countedQty = quantity;
        i.countedAt = started;
        i.countedByDevice = "device-a";
        return i;
    }
    QList<StockTakeItem> items(int count)
    {
        QList<StockTakeItem> out;
        for (int n = 1; n <= count; ++n)
            out.append(item(n));
        return out;
    }
    StockTakeSession session(qint64 total, StockTakeType type = StockTakeType::full)
    {
        return StockTakeSession::create({}, shop, "Shop Floor", total, type, started);
    }
    StockTakeSession stored(const QString& id) { return await(repository.getSession(id)).value_or(StockTakeSession()); }
};

} // namespace

TEST_P(StockTakeRepositoryTest, SessionsAreMadeWithTheirItemsListedAndDeletedWithThem)
{
    const StockTakeSession older = session(2);
    await(repository.createSession(older, items(2)));
    StockTakeSession newer = session(0, StockTakeType::cycleCount);
    newer.startedAt = started.addDays(1);
    await(repository.createSession(newer, {}));
    const QList<StockTakeSession> sessions = await(repository.getSessions());
    ASSERT_EQ(sessions.size(), 2);
    EXPECT_EQ(sessions[0], newer);
    EXPECT_EQ(sessions[1], older);
    EXPECT_EQ(await(repository.getItems(older.id)), items(2));
    EXPECT_EQ(await(repository.activeSessionsAtLocation(shop)).size(), 2);
    EXPECT_TRUE(await(repository.activeSessionsAtLocation(bar)).isEmpty());

    // Made once: the same id again is refused and changes nothing.
    EXPECT_THROW(await(repository.createSession(older, items(3))), platform::WritePreconditionError);
    EXPECT_EQ(await(repository.getItems(older.id)).size(), 2);

    await(repository.deleteSession(older.id));
    EXPECT_FALSE(await(repository.getSession(older.id)));
    EXPECT_TRUE(await(repository.getItems(older.id)).isEmpty());
}

TEST_P(StockTakeRepositoryTest, ALongSessionWhoseRecordCannotBeMadeLeavesNoItemsBehind)
{
    const StockTakeSession taken = session(0);
    await(repository.createSession(taken, {}));
    StockTakeSession clash = session(620);
    clash.id = taken.id;
    EXPECT_THROW(await(repository.createSession(clash, items(620))), platform::WritePreconditionError);
    EXPECT_TRUE(await(repository.getItems(taken.id)).isEmpty());
    EXPECT_EQ(stored(taken.id), taken);

    const StockTakeSession made = session(620);
    await(repository.createSession(made, items(620)));
    EXPECT_EQ(await(repository.getItems(made.id)).size(), 620);
}

TEST_P(StockTakeRepositoryTest, WritesNameOnlyTheirFields)
{
    StockTakeSession s = session(2);
    await(repository.createSession(s, items(2)));
    s.completedAt = started.addSecs(3600);
    s.summary = StockTakeSummary{1, 1, 0, 0, 2, 2, 0, 0, std::nullopt, std::nullopt, std::nullopt, 1, 0};
    s.status = StockTakeStatus::completed;
    await(repository.recordOutcome(s));
    EXPECT_EQ(await(repository.claimDeviceLabel(s.id, "device-a", 1)), "A");

    // An outcome without completedAt or summary, and a counter, leave the stored ones.
    StockTakeSession later = s;
    later.completedAt.reset();
    later.summary.reset();
    later.status = StockTakeStatus::partiallyApplied;
    await(repository.recordOutcome(later));
    await(repository.recordCounting(s.id, 2));
    const StockTakeSession read = stored(s.id);
    EXPECT_EQ(read.completedAt, s.completedAt);
    EXPECT_EQ(read.summary, s.summary);
    EXPECT_EQ(read.status, StockTakeStatus::partiallyApplied);
    EXPECT_EQ(read.countedItemCount, 2);
    EXPECT_EQ(read.deviceLabels, (QMap<QString, QString>{{"device-a", "A"}}));

    // A device keeps its letter; the 27th device takes the character after Z.
    EXPECT_EQ(await(repository.claimDeviceLabel(s.id, "device-a", 2)), "A");
    QString last;
    for (int d = 2; d <= 27; ++d)
        last = await(repository.claimDeviceLabel(s.id, QStringLiteral("device-%1").arg(d), 2));
    EXPECT_EQ(last, "[");
    EXPECT_EQ(stored(s.id).deviceLabels.size(), 27);

    // A writes nothing to a session that is gone.
    await(repository.deleteSession(s.id));
    EXPECT_THROW(await(repository.recordCounting(s.id, 1)), Error);
}

TEST_P(StockTakeRepositoryTest, TheItemWatchDeliversTheWholeListAndThenOnlyWhatChanged)
{
    StockTakeSession s = session(3, StockTakeType::cycleCount);
    await(repository.createSession(s, {item(30), item(10), item(20)}));
    QList<StockTakeItems> deliveries;
    QString failure;
    platform::ListenerRegistration watch = repository.watchItems(
        s.id, [&](const StockTakeItems& items) { deliveries.append(items); }, [&](const QString& m) { failure = m; });
    ASSERT_TRUE(processUntil([&] { return !deliveries.isEmpty(); }));
    // In the store's order, by document id.
    EXPECT_EQ(deliveries.last().values(), (QList<StockTakeItem>{item(10), item(20), item(30)}));

    StockTakeItem counted = item(20);
    counted.countedQty = 4;
    counted.status = StockTakeItemStatus::counted;
    await(repository.addToCount(s.id, counted, 4));
    await(repository.addToCount(s.id, counted, 1));
    ASSERT_TRUE(processUntil([&] { return deliveries.last().find(counted.variantId)->countedQty == 5; }));
    const StockTakeItems& changed = deliveries.last();
    // The items that did not change are the records delivered before.
    EXPECT_EQ(changed.records()[0], deliveries.first().records()[0]);
    EXPECT_EQ(changed.records()[2], deliveries.first().records()[2]);

    // A new item joins in its place, once; one already stored is not made again.
    EXPECT_TRUE(await(repository.addCycleCountItem(s.id, item(15))));
    EXPECT_FALSE(await(repository.addCycleCountItem(s.id, item(15))));
    ASSERT_TRUE(processUntil([&] { return deliveries.last().size() == 4; }));
    EXPECT_EQ(deliveries.last().at(1).variantId, item(15).variantId);
    EXPECT_EQ(stored(s.id).totalItemCount, 4);

    // Many changes at once: the watch starts again from the newest, nothing lost.
    QList<StockTakeItem> many;
    for (int n = 100; n < 110 + StockTakeItemWatch::kFollowedAtMost; ++n)
        many.append(item(n));
    await(repository.createItems(s.id, many));
    ASSERT_TRUE(processUntil([&] { return deliveries.last().size() == 4 + many.size(); }, 10000));
    await(repository.addToCount(s.id, counted, 1));
    ASSERT_TRUE(processUntil([&] { return deliveries.last().find(counted.variantId)->countedQty == 6; }));
    // An item of that write counted just after it is seen counted.
    StockTakeItem ofTheWrite = many.last();
    ofTheWrite.countedQty = 3;
    ofTheWrite.status = StockTakeItemStatus::counted;
    await(repository.addToCount(s.id, ofTheWrite, 3));
    ASSERT_TRUE(processUntil([&] { return deliveries.last().find(ofTheWrite.variantId)->countedQty == 3; }));
    EXPECT_TRUE(failure.isEmpty());
    if (GetParam() == Backend::Cloud) {
        // The cloud's queries after the first read ask for the changed items only.
        const QList<fakes::FakeFirestore::Received> queries = cloud->received(fakes::FakeFirestore::Call::RunQuery);
        EXPECT_TRUE(QString::fromUtf8(queries.last().body).contains(StockTakeItemWatch::kChangedAt));
    }

    // An item that cannot be read ends the watch with an error.
    await(documents->update(collection("stock_takes/" + s.id + "/items/20"),
        {{"productTitle", 7}, {StockTakeItemWatch::kChangedAt, platform::FieldValue::serverTimestamp()}}));
    EXPECT_TRUE(processUntil([&] { return !failure.isEmpty(); }));
}

TEST_P(StockTakeRepositoryTest, TheItemWatchShowsALaterSmallChangeOnlyAfterTheLargeOneBeforeIt)
{
    const int count = StockTakeItemWatch::kReadInPlaceAtMost + 16;
    StockTakeSession s = session(count);
    await(repository.createSession(s, items(count)));
    QList<StockTakeItems> deliveries;
    QString failure;
    platform::ListenerRegistration watch = repository.watchItems(
        s.id, [&](const StockTakeItems& items) { deliveries.append(items); }, [&](const QString& m) { failure = m; });
    ASSERT_TRUE(processUntil([&] { return !deliveries.isEmpty(); }));
    const qsizetype shownBefore = deliveries.size();

    // The thread pool is held while both writes land: the large one waits there to be
    // read when the small one comes, which is read in place when nothing waits.
    QThreadPool* pool = QThreadPool::globalInstance();
    // Shared with the holding tasks, and opened wide when the test ends however it ends, so
    // a task the pool starts late never waits on, or touches, a test that has gone.
    struct Hold {
        QSemaphore started;
        QSemaphore gate;
    };
    const auto hold = std::make_shared<Hold>();
    const int threads = pool->maxThreadCount();
    const auto letGo = qScopeGuard([hold] { hold->gate.release(1 << 20); });
    for (int n = 0; n < threads; ++n) {
        pool->start([hold] {
            hold->started.release();
            hold->gate.acquire();
        });
    }
    // Waited for on the event loop: work of the watch still on the pool may need this
    // thread before it frees its pool thread.
    ASSERT_TRUE(processUntil([&] { return hold->started.available() >= threads; }, 60'000));
    const QString itemPaths = "stock_takes/" + s.id + "/items/";
    platform::WriteBatch renaming;
    for (int n = 1; n <= count; ++n) {
        renaming.update(collection(itemPaths + QString::number(n)),
            {{"productTitle", QStringLiteral("Renamed %1").arg(n)}, {StockTakeItemWatch::kChangedAt, platform::FieldValue::serverTimestamp()}});
    }
    await(documents->commit(std::move(renaming)));
    await(documents->update(collection(itemPaths + "1"),
        {{StockTakeItem::kCountedQty, 9}, {StockTakeItemWatch::kChangedAt, platform::FieldValue::serverTimestamp()}}));
    EXPECT_EQ(deliveries.size(), shownBefore);
    hold->gate.release(threads);

    ASSERT_TRUE(processUntil([&] { return deliveries.last().at(0).countedQty == 9; }, 10000));
    // Items 1, 10, 11, ... in the store's order: item 1 first.
    for (qsizetype d = shownBefore; d < deliveries.size(); ++d) {
        if (deliveries[d].at(0).countedQty != 9)
            continue;
        for (const StockTakeItemRecord& item : deliveries[d].records())
            ASSERT_EQ(item->productTitle, "Renamed " + item->docId()) << "delivery " << d;
    }
    EXPECT_TRUE(failure.isEmpty());
}

TEST_P(StockTakeRepositoryTest, TakingBackLeavesWhatAnotherDeviceAdded)
{
    StockTakeSession s = session(2);
    await(repository.createSession(s, items(2)));
    const StockTakeItem one = counted(1, 1);
    await(repository.writeCount(s.id, one));
    StockTakeItem emptied = item(1);
    emptied.updatedAt = started.addSecs(60);

    // Another device added 2 meanwhile: taking back this device's 1 leaves their 2.
    await(repository.addToCount(s.id, one, 2));
    await(repository.takeBack(s.id, emptied, 1));
    StockTakeItem read = await(repository.getItems(s.id)).value(0);
    EXPECT_EQ(read.countedQty, 2);
    EXPECT_EQ(read.status, StockTakeItemStatus::counted);

    // Nothing else stored: the item is pending again with no count, time or device.
    await(repository.takeBack(s.id, emptied, 2));
    read = await(repository.getItems(s.id)).value(0);
    EXPECT_EQ(read, emptied);
}

TEST_P(StockTakeRepositoryTest, UnitsTakenOffOnTwoDevicesNeverTakeTheCountBelowNone)
{
    StockTakeSession s = session(1);
    await(repository.createSession(s, items(1)));
    const StockTakeItem one = counted(1, 2);
    await(repository.writeCount(s.id, one));

    // Each device read 2 and takes off what it holds: the second finds 1 left.
    await(repository.addToCount(s.id, one, -1));
    await(repository.addToCount(s.id, one, -2));
    StockTakeItem read = await(repository.getItems(s.id)).value(0);
    EXPECT_EQ(read.countedQty, 0);
    EXPECT_EQ(read.countedAt, started);
    await(repository.addToCount(s.id, one, -1));
    EXPECT_EQ(await(repository.getItems(s.id)).value(0).countedQty, 0);
    await(repository.addToCount(s.id, one, 3));
    EXPECT_EQ(await(repository.getItems(s.id)).value(0).countedQty, 3);
}

TEST_P(StockTakeRepositoryTest, TheSpotCheckSettingsReadAsTheDefaultsWithoutADocument)
{
    EXPECT_EQ(await(repository.getSpotCheckConfig()), SpotCheckConfig());
    await(repository.mergeSpotCheck({{SpotCheckConfig::kItemCount, 12LL}}));
    EXPECT_EQ(await(repository.getSpotCheckConfig()).itemCount, 12);
}

INSTANTIATE_TEST_SUITE_P(Backends, StockTakeRepositoryTest, ::testing::Values(Backend::Local, Backend::Cloud), backendName);
