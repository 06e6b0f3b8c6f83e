#include "providers/stock/stock_take_fixture.h"
#include "repositories/stock/firestore_stock_take_repository.h"
#include "services/stock/stock_take_item_rules.h"

using namespace ravelin;
using namespace ravelin::test;

namespace {

struct StockTakeEngineTest : StockTakeShop {
    FirestoreStockTakeRepository shopRecords() { return FirestoreStockTakeRepository(newStore(), kStoreId); }
    StockTakeSession storedSession(const QString& id) { return await(shopRecords().getSession(id)).value_or(StockTakeSession()); }
    StockTakeItem storedItem(const QString& sessionId, const QString& variantId)
    {
        for (const StockTakeItem& item : await(shopRecords().getItems(sessionId))) {
            if (item.variantId == variantId)
                return item;
        }
        ADD_FAILURE() << "no stored item " << variantId.toStdString();
        return {};
    }
    QString start(StockTakeDevice& device, StockTakeType type = StockTakeType::full)
    {
        return await(device.engine().createSession({}, shop, "Shop Floor", type, 20, false));
    }
    // The item a scan of the variant makes in a cycle count.
    StockTakeItem scanned(const QString& variantId)
    {
        for (const ProductRecord& product : catalogue()) {
            for (const ProductVariant& variant : product->variants) {
                if (variant.id == variantId)
                    return makeStockTakeItem(*product, variant, shop, now);
            }
        }
        ADD_FAILURE() << "no variant " << variantId.toStdString();
        return {};
    }
};

using StockTakeOnOneDevice = StockTakeEngineTest;
using StockTakeOnTwoDevices = StockTakeEngineTest;

} // namespace

TEST_P(StockTakeOnOneDevice, CountsSkipsResetsAndUndoFollowTheirRules)
{
    const QString gin = addVariant("Kestrel Gin", 5);
    const QString rum = addVariant("Harbour Rum", 2);
    const QString vodka = addVariant("Estuary Vodka", 0);
    const QString port = addVariant("Old Port", 1);
    auto a = device("device-a");
    const QString id = start(*a);
    // Counting starts after the session was made: a list read before the first count
    // shows the item older than the count.
    now = now.addSecs(60);
    EXPECT_EQ(a->held().totalCount(), 4);
    EXPECT_EQ(a->held().progressFraction(), 0.0);
    std::optional<StockTakeDraft> draft;
    ASSERT_TRUE(processUntil([&] { return (draft = StockTakeActiveNotifier::readDraft(*a->container)).has_value(); }));
    EXPECT_EQ(draft->sessionId, id);
    EXPECT_EQ(draft->locationName, "Shop Floor");

    // A variant the session does not hold changes nothing.
    await(a->engine().updateCount("gid://shopify/ProductVariant/404", 3));
    EXPECT_TRUE(a->held().scanHistory.isEmpty());

    const QDateTime first = now;
    await(a->engine().updateCount(gin, 6));
    now = now.addSecs(120);
    await(a->engine().updateCount(gin, 5));
    EXPECT_EQ(a->item(gin).countedAt, first);
    EXPECT_EQ(a->item(gin).countedQty, 5);
    EXPECT_EQ(a->item(gin).countedByDevice, "device-a");
    EXPECT_EQ(a->held().session.deviceLabels, (QMap<QString, QString>{{"device-a", "A"}}));
    EXPECT_EQ(a->held().scanHistory, (QStringList{gin, gin}));

    // Undo lowers the count by one, whatever the count set; below 2 it puts it back.
    await(a->engine().undoLastScan());
    EXPECT_EQ(a->item(gin).countedQty, 4);
    EXPECT_EQ(a->item(gin).status, StockTakeItemStatus::counted);
    await(a->engine().updateCount(rum, 1));
    await(a->engine().undoLastScan());
    EXPECT_EQ(a->item(rum).status, StockTakeItemStatus::pending);
    EXPECT_FALSE(a->item(rum).countedQty || a->item(rum).countedAt || a->item(rum).countedByDevice);
    EXPECT_EQ(a->held().scanHistory, QStringList{gin});

    // Skipping keeps the count; putting back clears it and keeps its time.
    await(a->engine().updateCount(vodka, 3));
    await(a->engine().markSkipped(vodka));
    EXPECT_EQ(a->item(vodka).countedQty, 3);
    EXPECT_EQ(a->item(vodka).status, StockTakeItemStatus::skipped);
    await(a->engine().markSkipped(port));
    EXPECT_EQ(a->held().countedCount(), 3);
    EXPECT_EQ(a->held().progressFraction(), 0.75);
    await(a->engine().markPending(vodka));
    EXPECT_FALSE(a->item(vodka).countedQty);
    EXPECT_EQ(a->item(vodka).countedAt, now);

    await(a->engine().undoLastScan()); // the vodka's count, put back already
    await(a->engine().undoLastScan()); // the gin: 4 to 3
    await(a->engine().undoLastScan()); // the history is empty
    EXPECT_EQ(a->item(gin).countedQty, 3);
    EXPECT_TRUE(a->held().scanHistory.isEmpty());

    // What the store holds is what the device shows.
    auto b = device("device-b");
    b->open(id);
    EXPECT_EQ(b->held().items.values(), a->held().items.values());
    EXPECT_TRUE(b->held().scanHistory.isEmpty());
    EXPECT_EQ(storedSession(id).countedItemCount, 2);
}

TEST_P(StockTakeOnOneDevice, SessionsStartFromTheCatalogueAndOpenByTheirId)
{
    const QString gin = addVariant("Kestrel Gin", 5);
    const QString owed = addVariant("Oversold Rum", -2);
    const QString elsewhere = addVariant("Bar Only Bitters", 0, "4.00", 6);
    store.item(itemOf(elsewhere)).levels.remove(shop);
    const QString drafted = addVariant("Draft Liqueur", 3, "9.00", 0, "DRAFT");
    auto a = device("device-a");

    const QString full = start(*a);
    EXPECT_EQ(storedSession(full).totalItemCount, 2);
    EXPECT_EQ(a->held().items.size(), 2);
    EXPECT_FALSE(a->held().items.find(owed));
    EXPECT_FALSE(a->held().items.find(drafted)); // drafts are not shown by default
    EXPECT_EQ(a->item(elsewhere).expectedQty, 0);
    EXPECT_EQ(a->item(elsewhere).onHandQty, 0);
    EXPECT_EQ(a->item(gin).expectedQty, 5);

    // A cycle count starts empty and gains each variant once.
    const QString cycle = start(*a, StockTakeType::cycleCount);
    EXPECT_EQ(a->held().session.totalItemCount, 0);
    EXPECT_TRUE(await(shopRecords().getItems(cycle)).isEmpty());
    await(a->engine().addCycleCountItem(scanned(gin)));
    await(a->engine().addCycleCountItem(scanned(gin)));
    EXPECT_EQ(a->held().items.size(), 1);
    EXPECT_EQ(a->held().session.totalItemCount, 1);
    EXPECT_EQ(storedSession(cycle).totalItemCount, 1);

    // An unknown id leaves the engine in the error state.
    a->open("no-such-session");
    EXPECT_TRUE(a->engine().state().hasError());
    EXPECT_FALSE(a->engine().held());

    // While another session loads, the one held before delivers nothing into it.
    auto b = device("device-b");
    b->open(cycle);
    a->open(cycle);
    auto loading = a->engine().loadSession(full);
    EXPECT_TRUE(a->engine().state().isLoading());
    await(b->engine().addToCount(gin, 2));
    await(std::move(loading));
    ASSERT_TRUE(a->until([&](const StockTakeActiveState& s) { return s.session.id == full; }));
    processFor(600); // three of A's polls, which would show B's count in the cycle count
    EXPECT_EQ(a->held().session.id, full);
    EXPECT_EQ(a->held().items.size(), 2);
    EXPECT_FALSE(a->item(gin).countedQty);

    // With an empty catalogue cache, a full session has no items.
    auto empty = std::make_unique<StockTakeDevice>(newStore(), "device-e", client, Catalogue(), clock);
    start(*empty);
    EXPECT_EQ(empty->held().totalCount(), 0);
    EXPECT_EQ(empty->held().progressFraction(), 0.0);
}

TEST_P(StockTakeOnTwoDevices, EachDevicesCountsStandWhenBothWriteBeforeSeeingTheOther)
{
    const QString gin = addVariant("Kestrel Gin", 5);
    const QString rum = addVariant("Harbour Rum", 4);
    const QString vodka = addVariant("Estuary Vodka", 3);
    const QString whisky = addVariant("Moor Whisky", 2);
    const QString port = addVariant("Old Port", 7);
    auto a = device("device-a");
    // B sees nothing A writes during the test: each of its writes is made from a copy
    // that does not show A's.
    auto b = device("device-b", std::chrono::minutes(5));
    const QString id = start(*a);
    b->open(id);

    // Each pair: A writes, then B, whose copy does not show A's write (B takes in what
    // is stored only when its own write lands).
    await(a->engine().addToCount(gin, 1));
    ASSERT_FALSE(b->item(gin).countedQty);
    await(b->engine().addToCount(gin, 1));
    await(a->engine().addToCount(rum, 1));
    ASSERT_FALSE(b->item(rum).countedQty);
    await(b->engine().markSkipped(rum));
    await(a->engine().addToCount(vodka, 2));
    ASSERT_FALSE(b->item(vodka).countedQty);
    await(b->engine().markPending(vodka));
    await(a->engine().updateCount(whisky, 5));
    ASSERT_FALSE(b->item(whisky).countedQty);
    await(b->engine().addToCount(whisky, 1));

    EXPECT_EQ(storedItem(id, gin).countedQty, 2);
    EXPECT_EQ(storedItem(id, rum).countedQty, 1);
    EXPECT_EQ(storedItem(id, rum).status, StockTakeItemStatus::skipped);
    EXPECT_EQ(storedItem(id, vodka).countedQty, 2);
    EXPECT_EQ(storedItem(id, vodka).status, StockTakeItemStatus::counted);
    EXPECT_EQ(storedItem(id, whisky).countedQty, 6);
    EXPECT_EQ(storedSession(id).deviceLabels, (QMap<QString, QString>{{"device-a", "A"}, {"device-b", "B"}}));
    EXPECT_EQ(b->held().session.deviceLabels.value("device-b"), "B");
    // A sees the store's counts.
    ASSERT_TRUE(a->until([&](const StockTakeActiveState& s) {
        return s.items.find(gin)->countedQty == 2 && s.items.find(whisky)->countedQty == 6
            && s.items.find(rum)->status == StockTakeItemStatus::skipped;
    }));
    EXPECT_EQ(a->held().session.countedItemCount, 4);

    // Both add the same new variant to a cycle count: one item, both counts.
    const QString cycle = start(*a, StockTakeType::cycleCount);
    b->open(cycle);
    await(a->engine().addCycleCountItem(scanned(port)));
    await(a->engine().addToCount(port, 1));
    ASSERT_FALSE(b->held().items.find(port));
    await(b->engine().addCycleCountItem(scanned(port)));
    await(b->engine().addToCount(port, 1));
    EXPECT_EQ(await(shopRecords().getItems(cycle)).size(), 1);
    EXPECT_EQ(storedItem(cycle, port).countedQty, 2);
    EXPECT_EQ(storedSession(cycle).totalItemCount, 1);
    ASSERT_TRUE(a->until([&](const StockTakeActiveState& s) { return s.items.find(port)->countedQty == 2; }));

    // A count on B after A closed the session leaves it closed.
    a->open(id);
    b->open(id);
    await(a->engine().closeSession());
    EXPECT_FALSE(a->engine().held());
    EXPECT_TRUE(processUntil([&] { return !StockTakeActiveNotifier::readDraft(*a->container); }));
    await(b->engine().updateCount(rum, 3));
    EXPECT_EQ(storedItem(id, rum).countedQty, 3);
    const StockTakeSession closed = storedSession(id);
    EXPECT_EQ(closed.status, StockTakeStatus::completed);
    EXPECT_EQ(closed.completedAt, now);
    ASSERT_TRUE(closed.summary);
    EXPECT_EQ(closed.summary->variantsInventoried, 4);
}

TEST_P(StockTakeOnTwoDevices, TheFirstCountsTimeStandsWhenALaterDeviceHadNotSeenIt)
{
    const QString gin = addVariant("Kestrel Gin", 5);
    auto a = device("device-a");
    auto b = device("device-b", std::chrono::minutes(5));
    const QString id = start(*a);
    b->open(id);
    now = now.addSecs(60);
    const QDateTime first = now;
    await(a->engine().addToCount(gin, 1));
    now = now.addSecs(300);
    ASSERT_FALSE(b->item(gin).countedAt);
    await(b->engine().addToCount(gin, 1));
    await(b->engine().updateCount(gin, 4));
    EXPECT_EQ(storedItem(id, gin).countedAt, first);
    EXPECT_EQ(storedItem(id, gin).countedQty, 4);
}

INSTANTIATE_TEST_SUITE_P(Backends, StockTakeOnOneDevice, ::testing::Values(Backend::Local), backendName);
INSTANTIATE_TEST_SUITE_P(Backends, StockTakeOnTwoDevices, ::testing::Values(Backend::Local, Backend::Cloud), backendName);
